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
