#include "CliRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Cli, WrongUsageExitsWithTwo)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"tree"}, {"nonsense"}, {"info", "--bogus", "x"}}) {
        TCliResult r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_NE(r.Err.find("Fehler:"), std::string::npos) << r.Err;
    }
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
    struct Case { std::vector<std::string> args; std::string expected; };
    const Case cases[] = {
        {{"tree", "--json", sample}, "cli/Rohbau_Kita.tree.json"},
        {{"info", "--json", sample}, "cli/Rohbau_Kita.info.json"},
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
