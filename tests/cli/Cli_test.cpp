/*
 * Tests the brisolt command line through RunCli: argument errors (exit code 2, message on Err,
 * nothing on Out), help and version texts, refused and cut input files, reader warnings, the exact
 * JSON views and the removal of terminal control characters from the output. Three pieces are
 * called directly rather than through the program: EditDistance; TreeText, with documents built in
 * memory by WideDoc, for fitting the tree to a column width; and TProgress, writing into a pipe,
 * for the progress line. Lines and Chars split and measure that output by lines and by UTF-8
 * characters.
 */
#include "CliRun.h"

#include "CliArgs.h"
#include "Progress.h"
#include "TreeText.h"
#include "model/GaebModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

const std::string kSample = std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.P83";

TEST(Cli, UsageErrorsNameTheWordSuggestTheClosestAndPointAtTheHelp)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string general = "\n\"brisolt --help\" zeigt die Befehle, \"brisolt BEFEHL --help\" ihre Optionen.\n";
    // Each message names the wrong word, suggests the nearest command or option when one is close
    // (trea to tree, --forse to --force), and ends with a pointer to the general help or the
    // command's help.
    const Case cases[] = {
        {{}, "Fehler: Der Befehl fehlt (tree, info, convert, prices, bid, fill, diff, pdf, pruefen)." + general},
        {{"trea", "x"}, "Fehler: Unbekannter Befehl \"trea\". Meinten Sie \"tree\"?" + general},
        {{"convret", "a", "b"}, "Fehler: Unbekannter Befehl \"convret\". Meinten Sie \"convert\"?" + general},
        {{"nonsense"}, "Fehler: Unbekannter Befehl \"nonsense\"." + general},
        {{"--json", "tree", "x"}, "Fehler: Die Option \"--json\" gehört hinter den Befehl, z. B. \"brisolt tree --json …\"." + general},
        {{"--verison"}, "Fehler: Unbekannte Option \"--verison\". Meinten Sie \"--version\"?" + general},
        {{"info", "--bogus", "x"}, "Fehler: Unbekannte Option \"--bogus\" für \"info\".\n\"brisolt info --help\" zeigt Angaben und Optionen.\n"},
        {{"convert", "--forse", "a", "b"}, "Fehler: Unbekannte Option \"--forse\" für \"convert\". Meinten Sie \"--force\"?\n"
                                          "\"brisolt convert --help\" zeigt Angaben und Optionen.\n"},
        {{"bid", "a", "b", "--pri", "p.csv"}, "Fehler: Unbekannte Option \"--pri\" für \"bid\". Meinten Sie \"--prices\"?\n"
                                             "\"brisolt bid --help\" zeigt Angaben und Optionen.\n"},
        {{"bid", "a", "b", "--prices"}, "Fehler: Hinter \"--prices\" fehlt der Dateiname (PREISE).\n"
                                       "\"brisolt bid --help\" zeigt Angaben und Optionen.\n"},
        {{"tree"}, "Fehler: \"tree\" braucht DATEI; es fehlt DATEI.\n\"brisolt tree --help\" zeigt Angaben und Optionen.\n"},
        {{"convert", "a"}, "Fehler: \"convert\" braucht EIN und AUS; es fehlt AUS.\n"
                           "\"brisolt convert --help\" zeigt Angaben und Optionen.\n"},
        {{"pdf", "a", "b", "c"}, "Fehler: Zu viele Angaben für \"pdf\": \"c\" (erwartet: EIN und AUS).\n"
                                 "\"brisolt pdf --help\" zeigt Angaben und Optionen.\n"},
        {{"bid", "-", "b.P84", "--prices", "-"}, "Fehler: Nur eine Eingabe kann \"-\" (die Standardeingabe) sein.\n"
                                                 "\"brisolt bid --help\" zeigt Angaben und Optionen.\n"},
        {{"tree", "--json=ja", "x"}, "Fehler: Die Option \"--json\" nimmt keinen Wert.\n"
                                     "\"brisolt tree --help\" zeigt Angaben und Optionen.\n"},
    };
    // Every usage error exits with 2 and writes nothing to Out.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        TCliResult r = RunCli(c.args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Err, c.message);
        EXPECT_EQ(r.Out, "");
    }
}

TEST(Cli, EditDistanceCountsSwapsAsOneStep)
{
    EXPECT_EQ(EditDistance("tree", "tree"), 0u);
    // A swap of two neighbouring letters costs one step, not two: "tere" to "tree".
    EXPECT_EQ(EditDistance("tere", "tree"), 1u);
    EXPECT_EQ(EditDistance("--forse", "--force"), 1u);
    // From the empty string every letter is an insertion, three for "pdf".
    EXPECT_EQ(EditDistance("", "pdf"), 3u);
}

TEST(Cli, HelpIsOneGermanTextWithAnExamplePerCommand)
{
    TCliResult all = RunCli({"--help"});
    ASSERT_EQ(all.ExitCode, 0);
    EXPECT_EQ(all.Out.rfind("brisolt \u2013 GAEB-Dateien", 0), 0u) << all.Out;
    for (const char* word : {"Aufruf: brisolt BEFEHL", "Befehle:", "Optionen:", "--version", "brisolt BEFEHL --help"})
        EXPECT_NE(all.Out.find(word), std::string::npos) << word;
    for (const std::string cmd : {"tree", "info", "convert", "prices", "bid", "pdf"}) {
        SCOPED_TRACE(cmd);
        TCliResult r = RunCli({cmd, "--help"});
        ASSERT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Out.rfind("Aufruf: brisolt " + cmd + " ", 0), 0u) << r.Out;
        EXPECT_NE(r.Out.find("\nBeispiel:\n  brisolt " + cmd + " "), std::string::npos) << r.Out;
        // -h after a positional argument must show the same help as --help.
        EXPECT_EQ(r.Out, RunCli({cmd, "a", "-h"}).Out);
        for (const std::string& text : {all.Out, r.Out}) {
            // No word of the parser library's English and no build path.
            for (const char* foreign : {"PFLICHT", "REQUIRED", "Usage", "Options", "OPTIONS", "Positionals", "TEXT",
                                        BRISOLT_CLI_PATH})
                EXPECT_EQ(text.find(foreign), std::string::npos) << foreign;
        }
    }
    const std::string bid = RunCli({"bid", "--help"}).Out;
    // The bid help must explain the price formats and the bidder INI file that the bid command's
    // errors refer to.
    for (const char* rule : {"5.120 (5120 oder 5,12?)", "1.234,50", "[Bieter]", "Name1=", "Strasse=", "PLZ=", "Ort=",
                             "als Text eingelesen"})
        EXPECT_NE(bid.find(rule), std::string::npos) << rule;
}

TEST(Cli, VersionNamesTheProgram)
{
    TCliResult r = RunCli({"--version"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "brisolt 1.0\n");
}

TEST(Cli, RefusedFormatsExitWithOneAndNameTheFile)
{
    const std::string dir = MakeTempDir();
    struct Case { std::string name; std::string content; std::string message; };
    // Each content is refused by info with exit code 1, the reader's reason following the file's
    // name.
    const Case cases[] = {
        {"LV.D83", "07 kein Kopfsatz\r\n",
         "Die Datei ist keine lesbare GAEB-90-Datei: sie enth\u00E4lt weder einen Kopfsatz (00) noch einen Bereich, "
         "eine Position oder einen Hinweis."},
        {"LV.txt", "Leistungsverzeichnis", "Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei."},
        // Well-formed XML of another kind is no GAEB file either, not an empty LV.
        {"LV.X83", "<?xml version=\"1.0\"?>\n<html><body><GAEB/></body></html>\n",
         "Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei."},
        {"Seite.xml", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>",
         "Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir + "/" + c.name;
        std::ofstream(file, std::ios::binary) << c.content;
        TCliResult r = RunCli({"info", file});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "Die Datei \"" + file + "\" konnte nicht gelesen werden:\n" + c.message + "\n");
    }
    std::filesystem::remove_all(dir);
}

TEST(Cli, ReaderWarningsGoToStderr)
{
    const std::string dir = MakeTempDir();
    const std::string file = dir + "/tief.P83";
    // 33 ranges nested in each other, one more than the 32 levels that are read; the innermost is
    // skipped and counted as 1 range and 0 positions.
    std::string text = "#begin[GAEB]\r\n#begin[Vergabe]\r\n#begin[LV]\r\n";
    for (int i = 0; i < 33; ++i)
        text += "#begin[LVBereich]\r\n[OZ]1[end]\r\n";
    for (int i = 0; i < 33; ++i)
        text += "#end[LVBereich]\r\n";
    text += "#end[LV]\r\n#end[Vergabe]\r\n#end[GAEB]\r\n";
    std::ofstream(file, std::ios::binary) << text;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"tree", file},
                                                  std::vector<std::string>{"convert", file, dir + "/aus.X83"}}) {
        SCOPED_TRACE(args[0]);
        TCliResult r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Err, "Warnung: " + file + ": Bereiche tiefer als 32 Ebenen wurden nicht gelesen (1 Bereich, 0 Positionen).\n");
    }
    std::filesystem::remove_all(dir);
}

TEST(Cli, UnreadableFileExitsWithOneInThePlatformsWords)
{
    TCliResult r = RunCli({"tree", "/nonexistent/LV.P83"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "Die Datei konnte nicht gelesen werden:\nDie Datei \"/nonexistent/LV.P83\" kann nicht "
                     "ge\u00F6ffnet werden: Datei oder Verzeichnis nicht gefunden.\n");
    EXPECT_TRUE(r.Out.empty());
}

TEST(Cli, CutGaebFileIsListedWithAWarning)
{
    const std::string dir = MakeTempDir();
    const std::string file = dir + "/Rest.P83";
    const std::string full = ReadTextFile(kSample);
    // Cut inside the LV: everything before the cut is still shown.
    const std::size_t cut = full.rfind('\n', full.find("#begin[Position]", full.find("02.01"))) + 1;
    ASSERT_GT(cut, 1u);
    std::ofstream(file, std::ios::binary) << full.substr(0, cut);
    // Counts the newlines before the cut, i.e. the complete lines kept, which the warning gives as
    // the last line read.
    long lines = 0;
    for (std::size_t i = 0; i < cut; ++i)
        lines += full[i] == '\n';
    TCliResult r = RunCli({"tree", file});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Err, "Warnung: " + file + ": Die Datei ist unvollst\u00E4ndig: es fehlt das Ende (#end[GAEB]); "
                     "gelesen bis Zeile " + std::to_string(lines) + ".\n");
    EXPECT_NE(r.Out.find("01.01.0010"), std::string::npos);
    // The complete file has no warning.
    EXPECT_EQ(RunCli({"tree", kSample}).Err, "");
    std::filesystem::remove_all(dir);
}

// The JSON views are an interface for other programs: their exact text is fixed.
TEST(Cli, JsonOfSampleTenderIsStable)
{
    const std::string xmlSample = std::string(BRISOLT_SAMPLES_DIR) + "/Neubau_Kita.X83";
    struct Case { std::vector<std::string> args; std::string expected; };
    const Case cases[] = {
        {{"tree", "--json", kSample}, "cli/Rohbau_Kita.tree.json"},
        {{"info", "--json", kSample}, "cli/Rohbau_Kita.info.json"},
        {{"tree", "--json", xmlSample}, "cli/Neubau_Kita.tree.json"},
        // Pictures with type, display size, pixel size and bytes, also those that cannot be drawn.
        {{"tree", "--json", FixturePath("xml/Pictures.X83")}, "cli/Pictures.tree.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TCliResult r = RunCli(c.args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        // Out must equal the stored fixture byte for byte.
        EXPECT_EQ(r.Out, ReadTextFile(FixturePath(c.expected)));
    }
}

TEST(Cli, TreeShowsGermanNumbersAndLabels)
{
    TCliResult r = RunCli({"tree", kSample});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // German number format with a decimal comma, position labels, and a zero net total for the
    // unpriced sample.
    for (const char* expected : {"02.01.0020A", "182,500 m\u00B2", "nur EP", "Wahlposition (Gruppe 1)", "Netto: 0,00 \u20AC"})
        EXPECT_NE(r.Out.find(expected), std::string::npos) << expected;
}

TEST(Cli, TreeAndInfoPrintNoControlCharactersOfTheFile)
{
    const std::string dir = MakeTempDir();
    const std::string file = dir + "/Boese.P83";
    // ESC sequences that would clear the screen and retitle the window, a CSI
    // byte of the C1 range (Windows-1252 0x9B is a character, so UTF-8 here),
    // a bell and a right-to-left override.
    std::ofstream(file, std::ios::binary)
        << "\xEF\xBB\xBF#begin[GAEB]\r\n#begin[GAEBInfo]\r\n[Version]12.11[end]\r\n#end[GAEBInfo]\r\n"
           "#begin[Vergabe]\r\n[DP]83[end]\r\n#begin[VergabeInfo]\r\n[Name]Projekt\x1b]0;pwned\x07[end]\r\n"
           "#end[VergabeInfo]\r\n#begin[LV]\r\n#begin[LVInfo]\r\n[Name]LV\x1b[2J[end]\r\n"
           "#begin[LVGliederung]\r\n#begin[LVGlied]\r\n[Laenge]2[end]\r\n#end[LVGlied]\r\n[LaengePos]4[end]\r\n"
           "#end[LVGliederung]\r\n#end[LVInfo]\r\n#begin[LVBereich]\r\n[OZ]01[end]\r\n"
           "[Bez]Bereich\xC2\x9B" "31m rot[end]\r\n#begin[Position]\r\n[OZ]010010[end]\r\n"
           "[Kurztext]Oberboden\x1b[1A\x1b[Kweg\xE2\x80\xAE und[end]\r\n[Menge]1,000[end]\r\n[ME]m\x07[end]\r\n"
           "#end[Position]\r\n#end[LVBereich]\r\n#end[LV]\r\n#end[Vergabe]\r\n#end[GAEB]\r\n";
    for (const std::string cmd : {"tree", "info"}) {
        SCOPED_TRACE(cmd);
        TCliResult r = RunCli({cmd, file});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        for (const char* bad : {"\x1b", "\x07", "\xC2\x9B", "\xE2\x80\xAE"})
            EXPECT_EQ(r.Out.find(bad), std::string::npos) << testing::PrintToString(r.Out);
        // Each control character becomes U+FFFD while the printable rest of its sequence stays, as
        // the expected tree and info lines show.
        EXPECT_NE(r.Out.find(cmd == "tree" ? "Oberboden\uFFFD[1A\uFFFD[Kweg\uFFFD und" : "LV\uFFFD[2J"),
            std::string::npos) << r.Out;
    }
    std::filesystem::remove_all(dir);
}

// An LV built by hand whose OZ and amounts are wide.
std::unique_ptr<TGaebDoc> WideDoc(bool Priced)
{
    // One range 01 with three positions: the second has a long OZ, and the third has the quantity
    // 1234567.125 and, when priced, the unit price 987654.321; the others have 12 and 1.5.
    auto doc = std::make_unique<TGaebDoc>();
    auto range = std::make_unique<TGaebItem>(gkBereich);
    range->OZ = u"01";
    range->Kurztext = u"Erdarbeiten";
    TGaebItem* r = range.get();
    doc->Items.push_back(std::move(range));
    for (int i = 0; i < 3; ++i) {
        TGaebItem* p = r->AddChild(gkPosition);
        p->OZ = i == 1 ? u"01.02.03.04.0010ABC" : u"01.0010";
        p->Kurztext = u"Oberboden abtragen, seitlich lagern und nach Abschluss der Arbeiten wieder andecken";
        p->SetMenge(i == 2 ? 1234567.125 : 12);
        p->ME = u"m\u00B2";
        if (Priced)
            p->SetEP(i == 2 ? 987654.321 : 1.5);
    }
    return doc;
}

std::vector<std::string> Lines(const std::string& Text)
{
    // Splits on '\n'; a last line without a newline is kept, and a trailing newline adds no empty
    // line.
    std::vector<std::string> lines;
    std::istringstream in(Text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

std::size_t Chars(const std::string& Utf8)
{
    std::size_t n = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), i.e. the code points:
    // "m²" is 3 bytes and 2 characters.
    for (unsigned char c : Utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

TEST(Cli, TreeFitsTheWidthButNeverShortensAnOzOrAnAmount)
{
    for (bool priced : {false, true}) {
        auto doc = WideDoc(priced);
        // Priced, OZ and amounts take 72 columns: the short text keeps at least 12.
        for (int width : priced ? std::vector<int>{120, 100, 0} : std::vector<int>{120, 80, 60, 0}) {
            SCOPED_TRACE(std::to_string(width) + (priced ? " priced" : ""));
            const std::string text = TreeText(*doc, width);
            for (const char* whole : {"01.02.03.04.0010ABC", "1.234.567,125"})
                EXPECT_NE(text.find(whole), std::string::npos) << whole;
            if (priced) {
                // The total of the third position, quantity times unit price, must appear whole,
                // like the unit price itself.
                for (const char* whole : {"987.654,321", "1.219.325.555.570,80"})
                    EXPECT_NE(text.find(whole), std::string::npos) << whole;
            }
            const bool cut = text.find("\u2026") != std::string::npos;
            // Width 0 means no limit: nothing is cut and the short text stays complete.
            if (width == 0) {
                EXPECT_FALSE(cut);
                EXPECT_NE(text.find("wieder andecken"), std::string::npos);
                continue;
            }
            for (const std::string& line : Lines(text))
                EXPECT_LE(Chars(line), static_cast<std::size_t>(width)) << line;
            // Below 120 columns the long short text does not fit, so an ellipsis must appear.
            EXPECT_TRUE(cut || width >= 120);
        }
    }
    // Narrower than OZ and amounts need: the short text keeps a few characters, the rest overflows.
    const std::string narrow = TreeText(*WideDoc(true), 30);
    EXPECT_NE(narrow.find("01.02.03.04.0010ABC Oberboden a\u2026"), std::string::npos) << narrow;
}

TEST(Cli, ProgressLineShowsOnlyWhenEnabledAndIsClearedAtTheEnd)
{
    for (bool enabled : {true, false}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        {
            // An interval of 0 lets the progress line be drawn at once; everything goes to the
            // pipe's write end.
            TProgress progress(fds[1], enabled, std::chrono::milliseconds(0));
            progress.Step("Lesen: LV.P83");
            // Sleeps past one second so the elapsed time shows as "1 s".
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
            progress.Interject("Warnung: x\n");
        }
        ::close(fds[1]);
        std::string got;
        char buf[256];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            got.append(buf, static_cast<std::size_t>(n));
        ::close(fds[0]);
        if (!enabled) {
            // When disabled, only the interjected warning is written.
            EXPECT_EQ(got, "Warnung: x\n");
            continue;
        }
        EXPECT_NE(got.find("Lesen: LV.P83 \u2026 1 s"), std::string::npos) << testing::PrintToString(got);
        // The warning first erases the progress line with a carriage return and ESC [K.
        EXPECT_NE(got.find("\r\x1b[KWarnung: x\n"), std::string::npos);
        // The line shown again after the warning is cleared at the end.
        EXPECT_TRUE(got.ends_with("\r\x1b[K") || got.ends_with("Warnung: x\n")) << testing::PrintToString(got);
    }
}

} // namespace
