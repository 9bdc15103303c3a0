#include "CliRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(Cli, WrongUsageExitsWithTwo)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"tree"}, {"nonsense"}, {"info", "--bogus", "x"}}) {
        TCliResult r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_NE(r.Err.find("Fehler:"), std::string::npos) << r.Err;
    }
}

TEST(Cli, RefusedFormatsExitWithOne)
{
    const std::string dir = MakeTempDir();
    struct Case { std::string content; std::string message; };
    const Case cases[] = {
        {"00                    T0  83\r\n", "GAEB 90 (D8x, Festformat) wird derzeit nicht unterst\u00FCtzt."},
        {"Leistungsverzeichnis", "Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei."},
    };
    for (const Case& c : cases) {
        const std::string file = dir + "/LV.D83";
        std::ofstream(file, std::ios::binary) << c.content;
        TCliResult r = RunCli({"info", file});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "Die Datei konnte nicht gelesen werden:\n" + c.message + "\n");
    }
    std::filesystem::remove_all(dir);
}

TEST(Cli, ReaderWarningsGoToStderr)
{
    const std::string dir = MakeTempDir();
    const std::string file = dir + "/tief.P83";
    std::string text = "#begin[GAEB]\r\n#begin[Vergabe]\r\n#begin[LV]\r\n";
    for (int i = 0; i < 33; ++i)
        text += "#begin[LVBereich]\r\n[OZ]1[end]\r\n";
    std::ofstream(file, std::ios::binary) << text;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"tree", file},
                                                  std::vector<std::string>{"convert", file, dir + "/aus.X83"}}) {
        SCOPED_TRACE(args[0]);
        TCliResult r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Err, "Warnung: Bereiche tiefer als 32 Ebenen wurden nicht gelesen (1 Bereich, 0 Positionen).\n");
    }
    std::filesystem::remove_all(dir);
}

TEST(Cli, UnreadableFileExitsWithOne)
{
    TCliResult r = RunCli({"tree", "/nonexistent/LV.P83"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err.rfind("Die Datei konnte nicht gelesen werden:\n", 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find("/nonexistent/LV.P83"), std::string::npos);
    EXPECT_TRUE(r.Out.empty());
}

} // namespace

namespace {

// The JSON views are an interface for other programs: their exact text is fixed.
TEST(Cli, JsonOfSampleTenderIsStable)
{
    const std::string sample = std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.P83";
    const std::string xmlSample = std::string(BRISOLT_SAMPLES_DIR) + "/Neubau_Kita.X83";
    struct Case { std::vector<std::string> args; std::string expected; };
    const Case cases[] = {
        {{"tree", "--json", sample}, "cli/Rohbau_Kita.tree.json"},
        {{"info", "--json", sample}, "cli/Rohbau_Kita.info.json"},
        {{"tree", "--json", xmlSample}, "cli/Neubau_Kita.tree.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TCliResult r = RunCli(c.args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, ReadTextFile(FixturePath(c.expected)));
    }
}

TEST(Cli, TreeShowsGermanNumbersAndLabels)
{
    TCliResult r = RunCli({"tree", std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.P83"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    for (const char* expected : {"02.01.0020A", "182,500 m\u00B2", "nur EP", "Wahlposition (Gruppe 1)", "Netto: 0,00 \u20AC"})
        EXPECT_NE(r.Out.find(expected), std::string::npos) << expected;
}

} // namespace
