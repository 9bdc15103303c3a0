// The bidder's entries in the texts through the command-line tool: listed by
// tree --json, named by bid like unpriced positions, never refused.

#include "CliRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace {

const std::string kBidder = std::string(BRISOLT_SAMPLES_DIR) + "/Bieter.ini";

TEST(CliEntries, BidNamesTheOpenEntriesAndWritesTheBid)
{
    const std::string dir = MakeTempDir();
    const std::string prices = dir + "/p.csv";
    std::ofstream(prices, std::ios::binary) << "OZ;EP\n01.0010;250\n01.0020;35,50\n";
    TCliResult r = RunCli({"bid", FixturePath("xml/TextComplements.X83"), dir + "/a.X84", "--bidder", kBidder,
                           "--prices", prices});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "Warnung: 3 Bieterangaben im Text sind noch offen:\n  01.0010  Angeb. Produkt: '\n"
                     "  01.0010  Typ:\n  01.0020  Drückergarnitur, Hersteller:\n");
    const std::string bid = ReadTextFile(dir + "/a.X84");
    EXPECT_NE(bid.find("<TextComplement Kind=\"Bidder\" MarkLbl=\"3\" Empty=\"Yes\"><ComplBody/></TextComplement>"),
        std::string::npos);
}

TEST(CliEntries, TreeJsonListsEachComplementInItsRun)
{
    TCliResult r = RunCli({"tree", "--json", FixturePath("xml/TextComplements.X83")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const auto json = nlohmann::json::parse(r.Out);
    const auto& text = json["Items"][0]["Children"][0]["Langtext"];
    EXPECT_EQ(text[1]["Runs"][0]["Compl"],
        nlohmann::json::parse(R"({"Kind":"ckOwner","MarkLbl":"1","Caption":"Zarge Falzbreite","Body":"'799'",
                                  "Tail":"mm.","Empty":false,"Open":false})"));
    EXPECT_EQ(text[3]["Runs"][1]["Text"], "\u2026\u2026");
    EXPECT_EQ(text[3]["Runs"][1]["Compl"]["Kind"], "ckBidder");
    EXPECT_EQ(text[3]["Runs"][1]["Compl"]["Open"], true);
    EXPECT_EQ(text[3]["Runs"][1]["Compl"]["Empty"], true);
}

} // namespace
