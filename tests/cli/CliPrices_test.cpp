/*
 * Tests the price commands of the command-line tool: "fill" sets prices into a copy of a tender,
 * "prices" exports them, "bid" writes a bid from a price source, and "diff" compares two files.
 * Each test works in its own temporary directory, which the CliPrices fixture creates before the
 * test and deletes after it. Written bids are compared with WithoutTime, so the time of writing
 * does not count.
 */
#include "CliRun.h"

#include "model/FileSystem.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

// An unpriced sample tender, the CSV with its prices, and the bidder data, all from the samples
// folder.
const std::string kSample = std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.P83";
const std::string kPrices = std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.Preise.csv";
const std::string kBidder = std::string(BRISOLT_SAMPLES_DIR) + "/Bieter.ini";

class CliPrices : public ::testing::Test {
protected:
    // A fresh directory for each test, removed with all its files in TearDown.
    void SetUp() override { Dir = MakeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string Dir;
};

} // namespace

namespace {

// A written file without the time of writing, which a second may change.
std::string WithoutTime(std::string Text)
{
    // The span from "<Time>" up to "</Time>" is erased and the closing tag is kept. With no
    // "<Time>" the text is returned unchanged. With "<Time>" but no closing tag, close is npos and
    // erase clamps, so everything from "<Time>" on is dropped.
    const std::size_t open = Text.find("<Time>");
    const std::size_t close = Text.find("</Time>");
    if (open != std::string::npos && close > open)
        Text.erase(open, close - open);
    return Text;
}

} // namespace

TEST_F(CliPrices, ABidPricedFromTheWorkbookOrAnEarlierFileEqualsTheOneFromTheCsv)
{
    const std::string expected = Dir + "/Csv.X84";
    // The bid priced from the CSV is the reference that every other price source must reproduce.
    ASSERT_EQ(RunCli({"bid", kSample, expected, "--prices", kPrices, "--bidder", kBidder}).ExitCode, 0);
    const std::string priced = Dir + "/Bepreist.P83";
    TCliResult fill = RunCli({"fill", kSample, kPrices, priced});
    ASSERT_EQ(fill.ExitCode, 0) << fill.Err;
    // All 10 unit prices of the unpriced sample are counted as newly set.
    EXPECT_EQ(fill.Err.rfind("Preise aus " + kPrices + ": 10 Einheitspreise neu gesetzt, 0 geändert, 0 gelöscht.\n", 0), 0u)
        << fill.Err;
    // The priced file is exported as a workbook, which gives a third kind of price source.
    ASSERT_EQ(RunCli({"prices", priced, Dir + "/Preise.xlsx"}).ExitCode, 0);

    // The workbook, the earlier bid and the priced tender each price the same output path in turn.
    // --force is passed because that path is written again on each pass.
    for (const std::string& source : {Dir + "/Preise.xlsx", expected, priced}) {
        SCOPED_TRACE(source);
        const std::string bid = Dir + "/Angebot.X84";
        TCliResult r = RunCli({"bid", kSample, bid, "--prices", source, "--bidder", kBidder, "--force"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(WithoutTime(ReadWholeFile(bid)), WithoutTime(ReadWholeFile(expected)));
    }
}

TEST_F(CliPrices, ChangedPositionsAreTakenOnlyWithTheOption)
{
    // The earlier issue calls a position differently.
    const std::string priced = Dir + "/Alt.P83";
    ASSERT_EQ(RunCli({"fill", kSample, kPrices, priced}).ExitCode, 0);
    std::string text = ReadWholeFile(priced);
    const std::size_t at = text.find("[Kurztext]Oberboden");
    ASSERT_NE(at, std::string::npos);
    // at+10 skips the 10 characters of "[Kurztext]". "Oberboden" is then replaced by "Mutterbdn",
    // which has the same 9 characters, so only the short text differs from the tender.
    text.replace(at + 10, 9, "Mutterbdn");
    std::ofstream(priced, std::ios::binary) << text;

    // Without --accept-changed the changed position is reported with 0 taken, together with a hint
    // to the option, and the exit code is still 0.
    TCliResult r = RunCli({"fill", kSample, priced, Dir + "/Neu.P83"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("1 Preis \"geändert, bitte prüfen\" (0 übernommen):"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("nach Prüfung übernimmt sie --accept-changed"), std::string::npos) << r.Err;
    // --force is needed because Neu.P83 was written by the previous call.
    r = RunCli({"fill", kSample, priced, Dir + "/Neu.P83", "--accept-changed", "--force"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("(1 übernommen)"), std::string::npos) << r.Err;
    // Once the option is given, the hint to it is no longer printed.
    EXPECT_EQ(r.Err.find("--accept-changed"), std::string::npos) << r.Err;
}

TEST_F(CliPrices, SourcesThatAreNoneAreRefusedAndNothingIsWritten)
{
    const std::string notes = Dir + "/Notiz.pdf";
    // A minimal PDF without any form fields, so it is not a price form.
    std::ofstream(notes, std::ios::binary) << "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n";
    TCliResult r = RunCli({"bid", kSample, Dir + "/A.P84", "--prices", notes, "--bidder", kBidder});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "Die Preisquelle \"" + notes + "\" ist nicht zu lesen:\nDas PDF ist kein Preisformular dieses "
                     "Programms (es hat keine Felder EP_1, EP_2 … für die Einheitspreise).\n\nDie Angebotsdatei wurde "
                     "nicht geschrieben.\n");
    // The refusal leaves no bid file behind.
    EXPECT_FALSE(std::filesystem::exists(Dir + "/A.P84"));
}

TEST_F(CliPrices, DiffAsTableAndJson)
{
    const std::string priced = Dir + "/Bepreist.X83";
    ASSERT_EQ(RunCli({"fill", kSample, kPrices, priced}).ExitCode, 0);
    TCliResult r = RunCli({"diff", kSample, priced});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The unpriced sample totals 0,00 €. Filling changes all 10 positions and adds, drops or moves
    // none.
    EXPECT_NE(r.Out.find("Gesamtsumme netto: vorher 0,00 €, nachher 63.246,38 €\n0 neu, 0 entfallen, 10 geändert, 0 verschoben\n"),
        std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("EP                "), std::string::npos) << r.Out;

    r = RunCli({"diff", "--json", kSample, priced});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const auto j = nlohmann::json::parse(r.Out);
    EXPECT_EQ(j["anzahl"]["geaendert"], 10);
    EXPECT_NEAR(j["netto"]["nachher"].get<double>(), 63246.38, 1e-6);
    EXPECT_EQ(j["positionen"][0]["art"], "geändert");
    EXPECT_EQ(j["positionen"][0]["felder"][0]["feld"], "EP");
    // The sample has no unit price, so the "vorher" value of EP is an empty string.
    EXPECT_EQ(j["positionen"][0]["felder"][0]["vorher"], "");
}
