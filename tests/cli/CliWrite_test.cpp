/*
 * Runs the brisolt program through RunCli for the commands that write files or streams (convert,
 * bid, prices, pdf) and checks their exit codes, their exact German messages on standard output
 * and standard error, and what they wrote, mostly by loading the result again with LoadGaebFile.
 * Each test of the CliWrite fixture gets its own temporary directory, filled by Write and removed
 * in TearDown, so output names built from Dir never collide between tests. FindOZ and Count
 * inspect loaded trees and message texts, and TenderOf builds small GAEB 2000 tenders of a chosen
 * size. The last test checks the program's peak memory through TCliResult::PeakKb.
 */
#include "CliRun.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

// Sample inputs from the samples directory; several expected messages and totals below, such as
// the net sum 63.246,38 €, hold only for these files used together.
const std::string kSample = std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.P83";
const std::string kXmlSample = std::string(BRISOLT_SAMPLES_DIR) + "/Neubau_Kita.X83";
const std::string kPrices = std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.Preise.csv";
const std::string kBidder = std::string(BRISOLT_SAMPLES_DIR) + "/Bieter.ini";

// Fixture giving each test a fresh directory Dir; TearDown removes it with all its contents after
// the test body, also when an assertion has failed.
class CliWrite : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    // Writes Content in binary mode, so CR LF and raw bytes reach the file unchanged, and returns
    // the full path; the temporary stream is closed at the end of its statement, so the file is
    // complete before the path is used, and an existing file of that name is truncated.
    std::string Write(const std::string& Name, const std::string& Content)
    {
        std::ofstream(Dir + "/" + Name, std::ios::binary) << Content;
        return Dir + "/" + Name;
    }
    std::string Dir;
};

// Depth-first search in document order: an item is compared before its children and the first
// match wins; returns nullptr when no item at any depth has the OZ.
const TGaebItem* FindOZ(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::u16string_view OZ)
{
    for (const auto& i : Items) {
        if (i->OZ == OZ)
            return i.get();
        if (const TGaebItem* found = FindOZ(i->Children, OZ))
            return found;
    }
    return nullptr;
}

// Counts occurrences of Word including overlapping ones, because each search resumes one byte
// after the last hit: Count("aaa", "aa") is 2.
std::size_t Count(const std::string& Text, const std::string& Word)
{
    std::size_t n = 0;
    for (std::size_t at = Text.find(Word); at != std::string::npos; at = Text.find(Word, at + 1))
        ++n;
    return n;
}

TEST_F(CliWrite, BidFromPriceListReadsBackWithPricesAndBidder)
{
    // Each of the three bid formats, GAEB 2000 as .P84 or .D84 and DA XML as .X84, must give the
    // same message, total and unit prices when read back.
    for (const char* ext : {".P84", ".X84", ".D84"}) {
        SCOPED_TRACE(ext);
        const std::string bid = Dir + "/Angebot" + ext;
        TCliResult r = RunCli({"bid", kSample, bid, "--prices", kPrices, "--bidder", kBidder});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, "Die Angebotsdatei wurde erstellt:\n" + bid +
                             "\n\nAngebotssumme netto: 63.246,38 \u20AC, brutto: 75.263,19 \u20AC\n");
        // Reading the bid back checks the file rather than the message: DP 84, the same net total,
        // and unit prices taken from the price list, including one for an OZ with a letter suffix.
        auto doc = LoadGaebFile(bid);
        EXPECT_EQ(doc->DP, u"84");
        EXPECT_DOUBLE_EQ(doc->Total(), 63246.38);
        const TGaebItem* steel = FindOZ(doc->Items, u"02.02.0030");
        ASSERT_TRUE(steel);
        EXPECT_DOUBLE_EQ(steel->EP, 1685);
        EXPECT_DOUBLE_EQ(FindOZ(doc->Items, u"02.01.0020A")->EP, 7.25);
        // The bidder is read back from the bid and shown by info.
        EXPECT_EQ(S8(doc->BieterName1), "Hochbau Lindner GmbH & Co. KG");
        TCliResult info = RunCli({"info", bid});
        EXPECT_NE(info.Out.find("\nBieter:             Hochbau Lindner GmbH & Co. KG, Angebotsabteilung, Gewerbering 7, 83026 Rosenheim\n"), std::string::npos) << info.Out;
    }
}

// A GAEB 2000 tender of one range with Count positions 01.0001 and up.
std::string TenderOf(int Count)
{
    // Builds a file with two outline levels, a two-digit range and a four-digit position number,
    // so each position's OZ is "01" followed by four digits.
    std::string t = "#begin[GAEB]\r\n#begin[Vergabe]\r\n[DP]83[end]\r\n#begin[LV]\r\n#begin[LVInfo]\r\n"
                    "#begin[LVGlied]\r\n[Typ]LVStufe[end]\r\n[Laenge]2[end]\r\n#end[LVGlied]\r\n"
                    "#begin[LVGlied]\r\n[Typ]Position[end]\r\n[Laenge]4[end]\r\n#end[LVGlied]\r\n"
                    "#end[LVInfo]\r\n#begin[LVBereich]\r\n[OZ]01[end]\r\n[Bez]Erdarbeiten[end]\r\n";
    for (int i = 1; i <= Count; ++i) {
        std::string n = std::to_string(i);
        // Pads the number to four digits: i = 7 gives "0007" and the OZ 010007, which the warnings
        // show as 01.0007.
        n.insert(0, 4 - n.size(), '0');
        t += "#begin[Position]\r\n[OZ]01" + n + "[end]\r\n[Kurztext]Position " + std::to_string(i) +
             "[end]\r\n[Menge]1,000[end]\r\n[ME]m[end]\r\n#end[Position]\r\n";
    }
    return t + "#end[LVBereich]\r\n#end[LV]\r\n#end[Vergabe]\r\n#end[GAEB]\r\n";
}

TEST_F(CliWrite, BidNamesThePositionsStillWithoutPrice)
{
    // Twenty-five positions, more than the warning lists before it shortens its list.
    const std::string tender = Write("LV.P83", TenderOf(25));
    struct Case { std::string csv; std::string report; };
    // The first case prices 01.0001 and 01.0003, leaving 23 unpriced: 01.0002, then 01.0004 to
    // 01.0025. The second gives only the header, so all 25 are named.
    const Case cases[] = {
        {"OZ;EP\n01.0001;1\n01.0003;2\n",
         "Warnung: 23 Positionen haben noch keinen Einheitspreis:\n  01.0002  Position 2\n  01.0004  Position 4\n"},
        {"OZ;EP\n", "Warnung: 25 Positionen haben noch keinen Einheitspreis:\n  01.0001  Position 1\n"},
    };
    for (const Case& c : cases) {
        // -f lets each case overwrite the a.P84 written by the case before.
        TCliResult r = RunCli({"bid", tender, Dir + "/a.P84", "--bidder", kBidder, "--prices", Write("p.csv", c.csv), "-f"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Err.rfind(c.report, 0), 0u) << r.Err;
        // The list stops after 20 positions; the closing "… und N weitere" line begins with the
        // ellipsis, not "01.", so it is not counted.
        EXPECT_EQ(Count(r.Err, "\n  01."), 20u) << r.Err;
        // A header-only CSV is exactly 6 bytes ("OZ;EP\n"), which tells the cases apart. With 23
        // unpriced, the 20 listed are 01.0002 and 01.0004 to 01.0022, and 3 remain; with 25
        // unpriced they end at 01.0020 and 5 remain.
        EXPECT_NE(r.Err.find(c.csv.size() > 6 ? "\n  01.0022  Position 22\n  \u2026 und 3 weitere\n"
                                              : "\n  01.0020  Position 20\n  \u2026 und 5 weitere\n"),
            std::string::npos) << r.Err;
    }
    // Prices 01.0001 to 01.0024: numbers below 10 get "000", the rest "00", giving 01.0009 and
    // then 01.0010. Only 01.0025 stays open, and the warning uses the singular.
    TCliResult one = RunCli({"bid", tender, Dir + "/b.P84", "--bidder", kBidder, "--prices",
                             Write("q.csv", [] {
                                 std::string csv = "OZ;EP\n";
                                 for (int i = 1; i < 25; ++i)
                                     csv += "01." + std::string(i < 10 ? "000" : "00") + std::to_string(i) + ";1\n";
                                 return csv;
                             }())});
    EXPECT_EQ(one.Err, "Warnung: 1 Position hat noch keinen Einheitspreis:\n  01.0025  Position 25\n");
    // Fully priced: nothing to say.
    std::string all = "OZ;EP\n";
    for (int i = 1; i <= 25; ++i)
        all += "01." + std::string(i < 10 ? "000" : "00") + std::to_string(i) + ";1\n";
    // c.P84 is a new name, so no --force is needed, and the whole of standard error must be empty.
    EXPECT_EQ(RunCli({"bid", tender, Dir + "/c.P84", "--bidder", kBidder, "--prices", Write("r.csv", all)}).Err, "");
}

TEST_F(CliWrite, BidOnAnotherPhaseWarnsWhichItIs)
{
    std::string text = ReadTextFile(kSample);
    // Replaces the six characters "[DP]83" so the file claims phase 81; the bid is still written
    // with exit code 0, and the warning names the input as it was given.
    text.replace(text.find("[DP]83"), 6, "[DP]81");
    TCliResult r = RunCli({"bid", Write("LB.P81", text), Dir + "/a.P84", "--bidder", kBidder});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.rfind("Warnung: " + Dir + "/LB.P81 hat DA 81 (Leistungsbeschreibung), ist also keine "
                          "Angebotsaufforderung (DA 83); das Angebot wird trotzdem geschrieben.\n", 0), 0u) << r.Err;
}

TEST_F(CliWrite, BidIsRefusedWithEveryProblemAtOnceAndWritesNothing)
{
    const std::string bid = Dir + "/Angebot.P84";
    struct Case { std::string name; std::vector<std::string> args; std::string message; };
    // Each case lacks something or has faulty input; all of its problems come in one message, in
    // the order price list then bidder, followed by the closing line.
    const Case cases[] = {
        {"no bidder", {"bid", kSample, bid, "--prices", kPrices},
         "Die Bieterangaben fehlen: --bidder DATEI nennt eine INI-Datei mit dem Abschnitt [Bieter] und dem "
         "Firmennamen unter Name1 (\"brisolt bid --help\" zeigt ein Beispiel).\n\nDie Angebotsdatei wurde nicht geschrieben.\n"},
        {"bidder without section", {"bid", kSample, bid, "--bidder", Write("a.ini", "[Firma]\nName1=X\n")},
         "Die Bieterdatei \"" + Dir + "/a.ini\" hat keinen Abschnitt [Bieter] (mit den Schl\u00FCsseln Name1, Name2, "
         "Strasse, PLZ, Ort).\n\nDie Angebotsdatei wurde nicht geschrieben.\n"},
        {"empty name", {"bid", kSample, bid, "--bidder", Write("b.ini", "[Bieter]\nName1=  \nOrt=Kassel\n")},
         "Die Bieterdatei \"" + Dir + "/b.ini\" nennt im Abschnitt [Bieter] keinen Firmennamen: Name1 ist leer.\n\n"
         "Die Angebotsdatei wurde nicht geschrieben.\n"},
        {"missing bidder file", {"bid", kSample, bid, "--bidder", Dir + "/fehlt.ini"},
         "Die Bieterdatei (--bidder) kann nicht gelesen werden: Die Datei \"" + Dir + "/fehlt.ini\" kann nicht "
         "ge\u00F6ffnet werden: Datei oder Verzeichnis nicht gefunden.\n\nDie Angebotsdatei wurde nicht geschrieben.\n"},
        // Three mistakes of the price list and the missing bidder, told in one run.
        {"price list and bidder", {"bid", kSample, bid, "--prices",
          Write("c.csv", "OZ;EP\n01.01.0010;5.120\n09.09.9999;2\n01.01.0020;1e3\n")},
         "Die Preisdatei \"" + Dir + "/c.csv\" enth\u00E4lt Fehler:\n"
         "Zeile 2, Spalte 2 (EP): Der Preis \"5.120\" ist nicht eindeutig: 5120 oder 5,12? Schreiben Sie 5120 oder 5,12.\n"
         "Zeile 3, Spalte 1 (OZ): Die OZ \"09.09.9999\" gibt es im LV nicht. Hat das Tabellenprogramm sie als Zahl "
         "gelesen? Dann die Spalte OZ beim \u00D6ffnen der CSV-Datei als Text einlesen lassen.\n"
         "Zeile 4, Spalte 2 (EP): Der Preis \"1e3\" ist mit Exponent geschrieben; schreiben Sie ihn aus. Schreiben "
         "Sie den Preis z. B. als 1234,50 oder 1.234,50 (oder 1234.50).\n\n"
         "Die Bieterangaben fehlen: --bidder DATEI nennt eine INI-Datei mit dem Abschnitt [Bieter] und dem "
         "Firmennamen unter Name1 (\"brisolt bid --help\" zeigt ein Beispiel).\n\nDie Angebotsdatei wurde nicht geschrieben.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCliResult r = RunCli(c.args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, c.message);
        // Checked for every case: a refused bid leaves no file behind.
        EXPECT_FALSE(std::filesystem::exists(bid));
    }
}

TEST_F(CliWrite, BidderFileInWindows1252WithControlCharacters)
{
    // Windows-1252 bytes with CR LF line ends, a control byte inside Name1 and an ESC sequence
    // inside Strasse; the expected values show the control bytes dropped while the printable
    // characters after the ESC stay.
    const std::string ini = Write("b.ini", "[Bieter]\r\nName1=M\xFCller Bau\x01 GmbH\r\nStrasse=Stra\xDF" "e 1\x1b[2J\r\n"
                                           "PLZ=34117\r\nOrt=Kassel\r\n");
    const std::string bid = Dir + "/a.X84";
    TCliResult r = RunCli({"bid", kSample, bid, "--bidder", ini});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto doc = LoadGaebFile(bid);
    EXPECT_EQ(S8(doc->BieterName1), "M\u00FCller Bau GmbH");
    EXPECT_EQ(S8(doc->BieterStrasse), "Stra\u00DFe 1[2J");
    EXPECT_EQ(S8(doc->BieterOrt), "Kassel");
}

TEST_F(CliWrite, NoCommandOverwritesItsInput)
{
    // A copy of the sample inside Dir, so the test can link to it and compare its content before
    // and after each run.
    const std::string tender = Write("LV.P83", ReadTextFile(kSample));
    // A price list under a bid's name, so that only its being an input stops the bid.
    const std::string csv = Write("Preise.P84", ReadTextFile(kPrices));
    // A hard link gives the tender a second name that no string comparison of paths can match with
    // the first.
    ASSERT_EQ(::link(tender.c_str(), (Dir + "/hart.P84").c_str()), 0);
    std::filesystem::create_symlink(tender, Dir + "/link.X83");
    std::filesystem::create_directory(Dir + "/sub");
    // Leaves Dir through ".." and comes back by its own directory name, so this path to Preise.P84
    // differs as a string from csv.
    const std::string viaParent = Dir + "/../" + std::filesystem::path(Dir).filename().string() + "/Preise.P84";
    struct Case { std::vector<std::string> args; std::string out; };
    // Every case passes --force or -f, so a refusal cannot come from the output already existing;
    // the message must repeat the output name as given on the command line, not a resolved path.
    const Case cases[] = {
        {{"convert", tender, tender, "--force"}, tender},
        {{"convert", tender, Dir + "/sub/../LV.P83", "-f"}, Dir + "/sub/../LV.P83"},
        {{"convert", tender, Dir + "/link.X83", "--force"}, Dir + "/link.X83"},
        {{"bid", tender, Dir + "/hart.P84", "--bidder", kBidder, "--force"}, Dir + "/hart.P84"},
        {{"prices", tender, Dir + "/link.X83", "-f"}, Dir + "/link.X83"},
        {{"pdf", tender, tender, "--force"}, tender},
        // The price list is an input of the bid too.
        {{"bid", kSample, viaParent, "--prices", csv, "--bidder", kBidder, "--force"}, viaParent},
    };
    const std::string before = ReadTextFile(tender);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        TCliResult r = RunCli(c.args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "Ausgabe und Eingabe sind dieselbe Datei: " + c.out + "\n");
        // Neither input may have changed after any case, the price list included.
        EXPECT_EQ(ReadTextFile(tender), before);
        EXPECT_EQ(ReadTextFile(csv), ReadTextFile(kPrices));
    }
}

TEST_F(CliWrite, ExistingFilesAreReplacedOnlyWithForce)
{
    struct Case { std::vector<std::string> args; std::string out; };
    // Only bid needs these; they are appended after the output name.
    const std::string bidArgs[] = {"--bidder", kBidder};
    const Case cases[] = {
        {{"convert", kSample}, Dir + "/LV.X83"},
        {{"bid", kSample}, Dir + "/LV.P84"},
        {{"prices", kSample}, Dir + "/Preise.csv"},
        {{"pdf", kSample}, Dir + "/LV.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Creates the output beforehand with the content "alt", so that a refusal and a
        // replacement can both be seen from the file.
        Write(std::filesystem::path(c.out).filename().string(), "alt");
        std::vector<std::string> args = c.args;
        // The output name follows the input, e.g. convert <sample> <Dir>/LV.X83.
        args.push_back(c.out);
        if (args[0] == "bid")
            args.insert(args.end(), std::begin(bidArgs), std::end(bidArgs));
        TCliResult refused = RunCli(args);
        EXPECT_EQ(refused.ExitCode, 1);
        EXPECT_EQ(refused.Err, c.out + " gibt es schon (mit --force \u00FCberschreiben)\n");
        EXPECT_EQ(ReadTextFile(c.out), "alt");
        // A dangling link is an existing name as well.
        std::filesystem::remove(c.out);
        // The link's target Dir/nirgends is never created, so only the name itself exists, and
        // without --force the run must still be refused.
        std::filesystem::create_symlink(Dir + "/nirgends", c.out);
        EXPECT_EQ(RunCli(args).ExitCode, 1);
        std::filesystem::remove(c.out);
        // Restores a plain file with "alt" so that the forced run below is shown replacing real
        // content.
        Write(std::filesystem::path(c.out).filename().string(), "alt");
        args.push_back("--force");
        TCliResult forced = RunCli(args);
        EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
        EXPECT_NE(ReadTextFile(c.out), "alt");
    }
}

TEST_F(CliWrite, DashReadsStandardInputAndWritesStandardOutput)
{
    struct Case { std::vector<std::string> args; std::string start; std::string summary; };
    // Each command reads the sample from standard input; with "-" as output the written data goes
    // to Out, so the summary is looked for on Err. start is the beginning of the written data;
    // tree writes no summary, and finding the empty string always succeeds.
    const Case cases[] = {
        {{"convert", "-", "-"}, "#begin[GAEB]", "Gespeichert: Standardausgabe (GAEB 2000, DA 83, 10 Positionen)\n"},
        {{"bid", "-", "-", "--bidder", kBidder}, "#begin[GAEB]", "Die Angebotsdatei wurde erstellt:\nStandardausgabe"},
        {{"prices", "-", "-"}, "\xEF\xBB\xBFOZ;Kurztext;Menge;ME;EP\r\n",
         "Die Preisvorlage wurde erstellt: Standardausgabe (10 Positionen, 0 mit Einheitspreis)\n"},
        {{"pdf", "-", "-"}, "%PDF-1.4", "Das PDF wurde erstellt: Standardausgabe ("},
        {{"tree", "-"}, "OZ ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // {kSample, ""}: standard input comes from the sample and standard output is collected
        // into Out.
        TCliResult r = RunCli(c.args, {kSample, ""});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out.rfind(c.start, 0), 0u) << r.Out.substr(0, 40);
        EXPECT_NE(r.Err.find(c.summary), std::string::npos) << r.Err;
    }
    // The XML tender goes out as XML; the price list may come from standard input too.
    TCliResult xml = RunCli({"convert", "-", "-"}, {kXmlSample, ""});
    EXPECT_EQ(xml.Out.rfind("<?xml", 0), 0u);
    // Here the tender is a file and only --prices is "-", so standard input feeds the price list.
    TCliResult priced = RunCli({"bid", kSample, Dir + "/a.P84", "--prices", "-", "--bidder", kBidder}, {kPrices, ""});
    EXPECT_EQ(priced.ExitCode, 0) << priced.Err;
    EXPECT_NE(priced.Out.find("netto: 63.246,38"), std::string::npos);
    // A price with four decimal places is refused, and the error message names standard input
    // instead of a path.
    TCliResult bad = RunCli({"bid", kSample, Dir + "/b.P84", "--prices", "-", "--bidder", kBidder},
                            {Write("p.csv", "OZ;EP\n01.01.0010;1,2345\n"), ""});
    EXPECT_EQ(bad.Err.rfind("Die Preisdatei \"Standardeingabe\" enth\u00E4lt Fehler:\nZeile 2,", 0), 0u) << bad.Err;
    // Messages name standard input, not the temporary copy.
    TCliResult odd = RunCli({"info", "-"}, {Write("x.txt", "kein GAEB"), ""});
    EXPECT_EQ(odd.Err, "Die Datei \"Standardeingabe\" konnte nicht gelesen werden:\n"
                       "Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei.\n");
}

TEST_F(CliWrite, FullStandardOutputEndsWithOne)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"tree", kSample},
             std::vector<std::string>{"convert", kSample, "-"}, std::vector<std::string>{"pdf", kSample, "-"}}) {
        SCOPED_TRACE(args[0]);
        // Standard output goes to /dev/full, where every write fails for lack of space, so the
        // program must notice the failed write and exit with 1.
        TCliResult r = RunCli(args, {"", "/dev/full"});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err.rfind("Die Standardausgabe kann nicht geschrieben werden: Auf dem Ger\u00E4t ist kein "
                              "Speicherplatz mehr verf\u00FCgbar.", 0), 0u) << r.Err;
    }
}

TEST_F(CliWrite, OutputNamesAreChecked)
{
    struct Case { std::vector<std::string> args; int exit; std::string err; };
    // Shared prefix and suffix of the expected messages; the rejected output name sits between
    // them.
    const std::string convertRule = "Fehler: \"convert\" schreibt nur die Endungen .P8x, .D8x (GAEB 2000), .X8x und "
                                    ".xml (GAEB DA XML), x die Austauschphase (z. B. .X83); \"";
    const std::string bidRule = "Fehler: Ein Angebot (DA 84) wird als .P84, .D84 (GAEB 2000) oder .X84 (GAEB DA XML) "
                                "geschrieben; \"";
    const std::string convertHelp = "\" hat keine davon.\n\"brisolt convert --help\" zeigt Angaben und Optionen.\n";
    const std::string bidHelp = "\" hat keine dieser Endungen.\n\"brisolt bid --help\" zeigt Angaben und Optionen.\n";
    // Exit code 2 cases are refused names, and no file may exist afterwards; the exit code 0 cases
    // cover lower-case extensions, .xml, .D83 and names whose phase differs from the LV's, which
    // are written with a warning.
    const Case cases[] = {
        {{"convert", kSample, Dir + "/LV.txt"}, 2, convertRule + Dir + "/LV.txt" + convertHelp},
        {{"convert", kSample, Dir + "/LV.P8"}, 2, convertRule + Dir + "/LV.P8" + convertHelp},
        {{"convert", kSample, Dir + "/LV"}, 2, convertRule + Dir + "/LV" + convertHelp},
        {{"convert", kSample, Dir + "/LV.pdf"}, 2, convertRule + Dir + "/LV.pdf" + convertHelp},
        {{"bid", kSample, Dir + "/A.X83", "--bidder", kBidder}, 2, bidRule + Dir + "/A.X83" + bidHelp},
        {{"bid", kSample, Dir + "/A.xml", "--bidder", kBidder}, 2, bidRule + Dir + "/A.xml" + bidHelp},
        {{"convert", kSample, Dir + "/LV.x83"}, 0, ""},
        {{"convert", kSample, Dir + "/LV.xml"}, 0, ""},
        {{"convert", kSample, Dir + "/LV.D83"}, 0, ""},
        {{"convert", kSample, Dir + "/LV.X81"}, 0,
         "Warnung: Der Name \"" + Dir + "/LV.X81\" steht f\u00FCr DA 81, die Datei wird aber mit der Austauschphase "
         "des LV geschrieben: DA 83 (Angebotsaufforderung).\n"},
        {{"convert", kSample, Dir + "/LV.P84"}, 0,
         "Warnung: Der Name \"" + Dir + "/LV.P84\" steht f\u00FCr DA 84, die Datei wird aber mit der Austauschphase "
         "des LV geschrieben: DA 83 (Angebotsaufforderung). Ein Angebot schreibt \"brisolt bid\".\n"},
        {{"bid", kSample, Dir + "/A.d84", "--bidder", kBidder}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2]);
        TCliResult r = RunCli(c.args);
        EXPECT_EQ(r.ExitCode, c.exit);
        // Only the prefix is compared, because a bid run without --prices can print further
        // warnings after it; for convert with exit code 0 the next check demands the whole of Err.
        EXPECT_EQ(r.Err.substr(0, c.err.size()), c.err);
        if (c.exit == 0 && c.args[0] == "convert") {
            EXPECT_EQ(r.Err, c.err);
        }
        // The output file exists exactly when the run succeeded.
        EXPECT_EQ(std::filesystem::exists(c.args[2]), c.exit == 0);
    }
}

TEST_F(CliWrite, EveryWriterSaysWhatItWrote)
{
    struct Case { std::vector<std::string> args; std::string out; };
    const Case cases[] = {
        {{"convert", kSample, Dir + "/LV.X83"}, "Gespeichert: " + Dir + "/LV.X83 (GAEB DA XML, DA 83, 10 Positionen)\n"},
        {{"convert", kXmlSample, Dir + "/LV.P83"}, "Gespeichert: " + Dir + "/LV.P83 (GAEB 2000, DA 83, "},
        {{"prices", kSample, Dir + "/P.csv"}, "Die Preisvorlage wurde erstellt: " + Dir + "/P.csv (10 Positionen, 0 mit Einheitspreis)\n"},
        {{"pdf", kSample, Dir + "/LV.pdf"}, "Das PDF wurde erstellt: " + Dir + "/LV.pdf ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TCliResult r = RunCli(c.args);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out.substr(0, c.out.size()), c.out);
        // Exactly one newline: the summary is the only line on Out, and nothing at all goes to
        // Err.
        EXPECT_EQ(Count(r.Out, "\n"), 1u) << r.Out;
        EXPECT_EQ(r.Err, "");
    }
    // The PDF summary ends differently with and without the fillable price fields.
    TCliResult form = RunCli({"pdf", kSample, Dir + "/F.pdf"});
    EXPECT_TRUE(form.Out.ends_with(" Seiten, mit ausf\u00FCllbaren Preisfeldern)\n")) << form.Out;
    TCliResult plain = RunCli({"pdf", kSample, Dir + "/N.pdf", "--no-form"});
    EXPECT_TRUE(plain.Out.ends_with(" Seiten)\n")) << plain.Out;
}

TEST_F(CliWrite, PriceTemplateListsEveryPosition)
{
    const std::string csv = Dir + "/Preise.csv";
    TCliResult r = RunCli({"prices", kSample, csv});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string text = ReadTextFile(csv);
    // The template starts with a UTF-8 byte order mark and a semicolon-separated header ending in
    // CR LF; each position has a decimal-comma quantity and an empty EP field.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBFOZ;Kurztext;Menge;ME;EP\r\n", 0), 0u);
    EXPECT_NE(text.find("02.01.0020A;Zulage Bodenplatte wasserundurchl\u00E4ssig (WU);182,500;m\u00B2;\r\n"), std::string::npos);
}

TEST_F(CliWrite, ConvertKeepsTheTree)
{
    const std::string xml = Dir + "/Rohbau.X83";
    ASSERT_EQ(RunCli({"convert", kSample, xml}).ExitCode, 0);
    // Both files are loaded and compared: the same number of top-level items, a position with a
    // letter suffix, and an alternative position that is still Excluded and keeps its label.
    auto source = LoadGaebFile(kSample);
    auto converted = LoadGaebFile(xml);
    EXPECT_EQ(converted->FileFormat, gfXml);
    ASSERT_EQ(converted->Items.size(), source->Items.size());
    EXPECT_TRUE(FindOZ(converted->Items, u"02.01.0020A"));
    const TGaebItem* alternative = FindOZ(converted->Items, u"02.02.0020");
    ASSERT_TRUE(alternative);
    EXPECT_TRUE(alternative->Excluded);
    EXPECT_EQ(alternative->PosLabel, u"Wahlposition (Gruppe 1)");

    // Saving into a directory that does not exist fails with exit code 1 and a message naming the
    // full output path.
    TCliResult r = RunCli({"convert", kSample, Dir + "/missing/Rohbau.X83"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err.rfind("Die Datei konnte nicht gespeichert werden:\nDie Datei \"" + Dir + "/missing/Rohbau.X83\"", 0), 0u)
        << r.Err;
}

TEST_F(CliWrite, PdfWithAndWithoutForm)
{
    for (bool form : {true, false}) {
        const std::string pdf = Dir + (form ? "/form.pdf" : "/plain.pdf");
        std::vector<std::string> args{"pdf", kSample, pdf};
        if (!form)
            args.push_back("--no-form");
        TCliResult r = RunCli(args);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const std::string bytes = ReadTextFile(pdf);
        EXPECT_EQ(bytes.rfind("%PDF-1.4", 0), 0u);
        // /AcroForm appears in the file only when the form is wanted, so --no-form must leave it
        // out.
        EXPECT_EQ(bytes.find("/AcroForm") != std::string::npos, form);
    }
    TCliResult r = RunCli({"pdf", kSample, Dir + "/missing/x.pdf"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err.rfind("Das PDF konnte nicht erstellt werden:\n", 0), 0u) << r.Err;
}

// A priced LV's PDF ends with VAT and gross total at the rate its file names,
// else at 19 %: this program's DA XML bids name none.
TEST_F(CliWrite, PdfOfAPricedLvTakesTheVatRateOfTheFile)
{
    // Both bids are first written from the same price list, so they share the net total 63.246,38.
    const std::string p84 = Dir + "/Angebot.P84", x84 = Dir + "/Angebot.X84";
    for (const std::string& bid : {p84, x84})
        ASSERT_EQ(RunCli({"bid", kSample, bid, "--prices", kPrices, "--bidder", kBidder}).ExitCode, 0);
    std::string text = ReadTextFile(p84);
    // The P84 bid states its rate as "[USt]19,00[end]", 15 characters, which are replaced with the
    // 7 % entry.
    const std::size_t rate = text.find("[USt]19,00[end]");
    ASSERT_NE(rate, std::string::npos);
    text.replace(rate, 15, "[USt]7,00[end]");
    WriteWholeFile(p84, text);
    struct TCase {
        std::string Bid;
        std::vector<std::string> Shown;
    };
    // Net 63.246,38 at 7 % gives 4.427,25 VAT and 67.673,63 gross; at 19 % it gives 12.016,81 and
    // 75.263,19, the gross the bid message shows.
    const std::vector<TCase> cases = {
        {p84, {"(zzgl. USt 7 %) Tj", "(4.427,25) Tj", "(Gesamtsumme brutto) Tj", "(67.673,63) Tj"}},
        {x84, {"(zzgl. USt 19 %) Tj", "(12.016,81) Tj", "(Gesamtsumme brutto) Tj", "(75.263,19) Tj"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bid);
        const std::string pdf = c.Bid + ".pdf";
        TCliResult r = RunCli({"pdf", c.Bid, pdf});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        // Texts are searched as PDF show operators "(...) Tj" in the stream content returned by
        // InflatedPdfStreams.
        const std::string content = InflatedPdfStreams(ReadTextFile(pdf));
        EXPECT_NE(content.find("(Gesamtsumme netto) Tj"), std::string::npos);
        for (const std::string& shown : c.Shown)
            EXPECT_NE(content.find(shown), std::string::npos) << shown;
    }
}

// A single huge value (a 20 MB short text, long text, key or ordinal number)
// is loaded and saved in both formats within ten times its size: texts are
// kept once in the model, raw texts are written from the block tree, and the
// GAEB 2000 file is encoded over its own text.
TEST_F(CliWrite, HugeValuesStayWithinASmallMultipleOfTheFile)
{
#ifdef BRISOLT_SANITIZED
    GTEST_SKIP() << "peak memory is measured on the program as built for users";
#endif
    // 20 MiB of repeated unit per case, between head and end.
    constexpr std::size_t size = 20u * 1024 * 1024;
    const std::string head = "#begin[GAEB]\r\n#begin[Vergabe]\r\n[DP]83[end]\r\n#begin[LV]\r\n#begin[LVBereich]\r\n"
                             "[OZ]01[end]\r\n#begin[Position]\r\n[OZ]0010[end]\r\n[Menge]1,000[end]\r\n";
    const std::string tail = "#end[Position]\r\n#end[LVBereich]\r\n#end[LV]\r\n#end[Vergabe]\r\n#end[GAEB]\r\n";
    const std::string longText = head + "#begin[Beschreibung]\r\n[Langtext]\r\n{\\rtf1\\ansi\r\n";
    const std::string longTextEnd = "}\r\n[end]\r\n#end[Beschreibung]\r\n" + tail;
    const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/"
                                "DA83/3.3\"><Award><DP>83</DP><BoQ><BoQBody><Itemlist><Item RNoPart=\"";
    // Each file is its head, the unit repeated to the size, and its end.
    const struct {
        const char* Name;
        std::string Head, Unit, End;
    } cases[] = {
        {"Kurztext.P83", head + "#begin[Beschreibung]\r\n[Kurztext]", "Beton C25/30 ", "[end]\r\n#end[Beschreibung]\r\n" + tail},
        {"Langtext.P83", longText, "\\par Beton C25/30, Schalung glatt, Bewehrung nach Statik, Oberfl\\'e4che abgezogen\r\n",
         longTextEnd},
        // Millions of short paragraphs: what each paragraph costs counts, not the text.
        {"Absaetze.P83", longText, "\\par Beton C25/3\r\n", longTextEnd},
        {"Schluessel.P83", head + "[", "K", "]v[end]\r\n" + tail},
        {"Kurztext.X83", xmlHead + "1\"><Description><CompleteText><OutlineText><p>", "Beton C25/30 ",
         "</p></OutlineText></CompleteText></Description></Item></Itemlist></BoQBody></BoQ></Award></GAEB>"},
        {"OZ.X83", xmlHead, "1", "\"/></Itemlist></BoQBody></BoQ></Award></GAEB>"},
    };
    for (const auto& c : cases) {
        // Written in pieces: a started program's peak includes the peak of the
        // process that started it (Linux keeps the larger one at exec), so
        // this test never holds a file whole.
        const std::string in = Dir + "/" + c.Name;
        std::size_t fileSize = 0;
        {
            std::ofstream f(in, std::ios::binary);
            f << c.Head;
            std::string piece;
            // Builds a piece of at least 64 KiB from whole units, so the value never ends in a cut
            // unit.
            while (piece.size() < (1u << 16))
                piece += c.Unit;
            // Writes whole pieces until at least size bytes are written, so the file is slightly
            // over 20 MiB before head and end are added.
            while (fileSize < size) {
                f << piece;
                fileSize += piece.size();
            }
            f << c.End;
            fileSize += c.Head.size() + c.End.size();
        }
        // Budget in KiB: ten times the file plus a fixed 16 MiB; a file of about 20 MiB (20480
        // KiB) gives about 204800 + 16384 = 221184 KiB.
        const long budgetKb = static_cast<long>(10 * fileSize / 1024) + 16 * 1024;
        for (const char* out : {"/aus.P83", "/aus.X83"}) {
            SCOPED_TRACE(std::string(c.Name) + " -> " + out);
            // Each input is converted to both formats; --force lets each run replace the aus.P83
            // or aus.X83 left by the case before.
            TCliResult r = RunCli({"convert", "--force", in, Dir + out});
            ASSERT_EQ(r.ExitCode, 0) << r.Err;
            EXPECT_LT(r.PeakKb, budgetKb);
        }
    }
}

} // namespace

TEST_F(CliWrite, ConvertToGaeb2000NamesCharactersItCannotHold)
{
    std::string text = ReadTextFile(kXmlSample);
    // Replaces the 17 characters of the awarding authority's name with a UTF-8 string; the GAEB
    // 2000 output must mark what it cannot hold and name it in a warning.
    text.replace(text.find("Gemeinde Lindenau"), 17, "Gmina \xC5\x81\xC3\xB3\x64\xC5\xBA");
    TCliResult r = RunCli({"convert", Write("LV.X83", text), Dir + "/LV.P83"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("Warnung: Zeichen, die eine GAEB-2000-Datei nicht darstellen kann, stehen in ihr als "
                         "\xE2\x80\x9E?\xE2\x80\x9C: \xE2\x80\x9E\xC5\x81\xE2\x80\x9C, \xE2\x80\x9E\xC5\xBA\xE2\x80\x9C."),
        std::string::npos) << r.Err;
}

TEST_F(CliWrite, ConvertToXmlNamesValuesCutToTheSchemasLengths)
{
    // A tender whose LV name and one position's unit are longer than the XML schema allows.
    const std::string p83 = Write("LV.P83", "#begin[GAEB]\r\n#begin[Vergabe]\r\n[DP]83[end]\r\n#begin[LV]\r\n"
                                            "#begin[LVInfo]\r\n[Name]Neubau Kindergarten Nord[end]\r\n#end[LVInfo]\r\n"
                                            "#begin[Position]\r\n[OZ]10[end]\r\n[ME]Psch.[end]\r\n#end[Position]\r\n"
                                            "#end[LV]\r\n#end[Vergabe]\r\n#end[GAEB]\r\n");
    TCliResult r = RunCli({"convert", p83, Dir + "/LV.X83"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The name is cut to 20 characters, and the 20th is a space that does not appear, leaving the
    // 19 characters "Neubau Kindergarten"; the unit "Psch." loses its fifth character.
    EXPECT_EQ(r.Err, "Warnung: Name des LV: GAEB DA XML erlaubt h\u00F6chstens 20 Zeichen; geschrieben wurde "
                     "\u201ENeubau Kindergarten\u201C statt \u201ENeubau Kindergarten Nord\u201C.\n"
                     "Warnung: Einheit der Position 10: GAEB DA XML erlaubt h\u00F6chstens 4 Zeichen; geschrieben "
                     "wurde \u201EPsch\u201C statt \u201EPsch.\u201C.\n");
}

namespace {

// Every command takes a GAEB 90 tender like the other formats.
TEST_F(CliWrite, Gaeb90TenderThroughEveryCommand)
{
    // A GAEB 90 fixture goes through info, tree, convert, prices, bid and pdf.
    const std::string tender = FixturePath("gaeb90/Rohbau_Kita.D83");
    TCliResult info = RunCli({"info", tender});
    ASSERT_EQ(info.ExitCode, 0) << info.Err;
    EXPECT_EQ(info.Err, "");
    EXPECT_NE(info.Out.find("GAEB 90"), std::string::npos) << info.Out;
    TCliResult tree = RunCli({"tree", tender});
    ASSERT_EQ(tree.ExitCode, 0) << tree.Err;
    EXPECT_NE(tree.Out.find("01.01.0020A"), std::string::npos) << tree.Out;
    EXPECT_NE(tree.Out.find("m\u00B3"), std::string::npos) << tree.Out;

    const std::string x83 = Dir + "/Rohbau_Kita.X83";
    TCliResult convert = RunCli({"convert", tender, x83});
    ASSERT_EQ(convert.ExitCode, 0) << convert.Err;
    EXPECT_EQ(convert.Out, "Gespeichert: " + x83 + " (GAEB DA XML, DA 83, 5 Positionen)\n");
    TCliResult toStdout = RunCli({"convert", tender, "-"});
    EXPECT_NE(toStdout.Out.find("<GAEB xmlns="), std::string::npos);
    // A .D83 output is written as GAEB 2000, as the warning says and the reloaded FileFormat
    // confirms.
    TCliResult toD83 = RunCli({"convert", tender, Dir + "/Kopie.D83"});
    ASSERT_EQ(toD83.ExitCode, 0) << toD83.Err;
    EXPECT_NE(toD83.Err.find("wird als GAEB 2000 geschrieben, nicht als GAEB 90; für ein LV aus GAEB 90 passt .X83"),
        std::string::npos) << toD83.Err;
    EXPECT_EQ(LoadGaebFile(Dir + "/Kopie.D83")->FileFormat, gfP2000);

    const std::string csv = Dir + "/Preise.csv";
    ASSERT_EQ(RunCli({"prices", tender, csv}).ExitCode, 0);
    EXPECT_NE(ReadTextFile(csv).find("01.01.0020;Aushub Baugrube, Boden Klasse 3-5;185,500;m\u00B3;"),
        std::string::npos) << ReadTextFile(csv);
    const std::string priced = Write("p.csv", "OZ;EP\n01.01.0010;1500\n01.01.0020;12,5\n01.01.0020A;40\n"
                                              "01.02.0010;9,80\n01.02.0020;150\n");
    const std::string bid = Dir + "/Angebot.X84";
    TCliResult r = RunCli({"bid", tender, bid, "--prices", priced, "--bidder", kBidder});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The price list covers the tender, so the bid prints no warning.
    EXPECT_EQ(r.Err, "");
    const auto doc = LoadGaebFile(bid);
    EXPECT_EQ(doc->DP, u"84");
    // 1500 + 185.5 x 12.5 + 12.5 x 40 + 320 x 9.80; the open quantity counts nothing.
    EXPECT_DOUBLE_EQ(doc->Total(), 1500 + 2318.75 + 500 + 3136);

    const std::string pdf = Dir + "/Rohbau_Kita.pdf";
    TCliResult p = RunCli({"pdf", tender, pdf});
    ASSERT_EQ(p.ExitCode, 0) << p.Err;
    EXPECT_TRUE(ReadTextFile(pdf).starts_with("%PDF-1.4"));
}

} // namespace
