// The bidder's entries in the texts through the command-line tool: listed by
// tree --json, named by bid like unpriced positions, never refused.

#include "CliRun.h"

#include "model/BidderEntries.h"
#include "model/NumberFormat.h"
#include "read/GaebCodepage.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace {

// Bidder data file from the samples folder, passed with --bidder to every "bid" call.
const std::string kBidder = std::string(BRISOLT_SAMPLES_DIR) + "/Bieter.ini";

TEST(CliEntries, BidNamesTheOpenEntriesAndWritesTheBid)
{
    const std::string dir = MakeTempDir();
    const std::string prices = dir + "/p.csv";
    std::ofstream(prices, std::ios::binary) << "OZ;EP\n01.0010;250\n01.0020;35,50\n";
    // Prices are given for both positions, so the only open points left are the bidder entries in
    // the texts.
    TCliResult r = RunCli({"bid", FixturePath("xml/TextComplements.X83"), dir + "/a.X84", "--bidder", kBidder,
                           "--prices", prices});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // All three open entries are listed on stderr by OZ and the text before them, yet the exit
    // code is 0 and the bid is still written.
    EXPECT_EQ(r.Err, "Warnung: 3 Bieterangaben im Text sind noch offen:\n  01.0010  Angeb. Produkt: '\n"
                     "  01.0010  Typ:\n  01.0020  Drückergarnitur, Hersteller:\n");
    const std::string bid = ReadTextFile(dir + "/a.X84");
    // An open bidder entry is written into the bid as an empty complement marked Empty="Yes" with
    // an empty ComplBody.
    EXPECT_NE(bid.find("<TextComplement Kind=\"Bidder\" MarkLbl=\"3\" Empty=\"Yes\"><ComplBody/></TextComplement>"),
        std::string::npos);
}

TEST(CliEntries, TreeJsonListsEachComplementInItsRun)
{
    TCliResult r = RunCli({"tree", "--json", FixturePath("xml/TextComplements.X83")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const auto json = nlohmann::json::parse(r.Out);
    // Path to the long text of the first child of the first item; each element holds a paragraph
    // with its runs.
    const auto& text = json["Items"][0]["Children"][0]["Langtext"];
    // A run that carries an owner's complement shows every field of it: kind, mark, caption, body,
    // the text after it, and the two flags.
    EXPECT_EQ(text[1]["Runs"][0]["Compl"],
        nlohmann::json::parse(R"({"Kind":"ckOwner","MarkLbl":"1","Caption":"Zarge Falzbreite","Body":"'799'",
                                  "Tail":"mm.","Empty":false,"Open":false})"));
    // An open bidder entry is shown in its run as two ellipsis characters, with both Open and
    // Empty true.
    EXPECT_EQ(text[3]["Runs"][1]["Text"], "\u2026\u2026");
    EXPECT_EQ(text[3]["Runs"][1]["Compl"]["Kind"], "ckBidder");
    EXPECT_EQ(text[3]["Runs"][1]["Compl"]["Open"], true);
    EXPECT_EQ(text[3]["Runs"][1]["Compl"]["Empty"], true);
}

// Corpus tenders with bidder's entries in their texts: GAEB DA XML 3.3, and
// 3.1, whose bid is written as 3.2.
const char* const kCorpusTenders[] = {
    "meindonut+gaeb-parser/tests/official_tests_gaeb_da_xml_3_3/bauausfuehrung/"
    "Pruefdatei GAEB DA XML 3.3 - Bauausfuehrung - V 04 04 2024.x83",
    "systori+systori/systori/apps/task/gaeb/test_data/gaeb3.x83",
};

// Every entry row of a template (ending in ";<n>;") gets the value "Wert <n>",
// every position row without a price (ending in ";;;") the price 10.
std::string FillTemplate(const std::string& Template)
{
    // The template is taken line by line at each CRLF, and every line is written back with a CRLF.
    std::string out;
    std::size_t pos = 0;
    while (pos < Template.size()) {
        std::size_t end = Template.find("\r\n", pos);
        std::string line = Template.substr(pos, end - pos);
        pos = end + 2;
        const std::size_t last = line.size() - 1;
        // sep is the semicolon before the final one. For "01.0010;Typ;3;" the text between them is
        // "3".
        const std::size_t sep = line.rfind(';', last - 1);
        // Only digits between the last two semicolons mark an entry row. "01.0010;Typ;3;" becomes
        // "01.0010;Typ;3;Wert 3".
        if (line.back() == ';' && sep != std::string::npos && sep + 1 < last &&
            line.find_first_not_of("0123456789", sep + 1) == last)
            line += "Wert " + line.substr(sep + 1, last - sep - 1);
        else if (line.ends_with(";;;"))
            line.insert(line.size() - 2, "10");
        out += line + "\r\n";
    }
    return out;
}

TEST(CliEntries, ACorpusTendersEntriesFilledFromTheTemplateGoIntoAValidBid)
{
    if (!SharedAvailable("gaeb-corpus") || !SharedAvailable("gaeb-xsd"))
        GTEST_SKIP() << "gaeb-corpus oder gaeb-xsd fehlt";
    for (const char* name : kCorpusTenders) {
        SCOPED_TRACE(name);
        const std::string tender = SharedPath(std::string("gaeb-corpus/") + name);
        const std::string dir = MakeTempDir();
        // The "prices" command writes the template of the tender. Its summary must mention
        // Bieterangaben, which shows that the template has entry rows.
        TCliResult r = RunCli({"prices", tender, dir + "/Vorlage.csv"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_NE(r.Out.find(" Bieterangaben)"), std::string::npos) << r.Out;
        std::ofstream(dir + "/Preise.csv", std::ios::binary) << FillTemplate(ReadTextFile(dir + "/Vorlage.csv"));

        r = RunCli({"bid", tender, dir + "/Angebot.X84", "--bidder", kBidder, "--prices", dir + "/Preise.csv"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        auto bid = LoadGaebFile(dir + "/Angebot.X84");
        // The bid is read back and its entries collected from the texts. Each must hold "Wert "
        // followed by its own number, which ties it to the template row FillTemplate filled.
        const std::vector<TBidderEntry> entries = CollectBidderEntries(*bid);
        ASSERT_FALSE(entries.empty());
        for (const TBidderEntry& e : entries)
            EXPECT_EQ(e.Value, u"Wert " + IntText(e.Nr)) << U16ToUtf8(e.Item->OZ);

        // Checking the bid against its tender must pass with exit 0, and no schema finding may
        // appear in the report.
        r = RunCli({"pruefen", dir + "/Angebot.X84", "--gegen", tender, "--xsd", SharedPath("gaeb-xsd")});
        EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
        EXPECT_EQ(r.Out.find("Schema"), std::string::npos) << r.Out;
    }
}

} // namespace
