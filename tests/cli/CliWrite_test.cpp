#include "CliRun.h"

#include "model/GaebError.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const std::string kSample = std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.P83";
const std::string kPrices = std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.Preise.csv";
const std::string kBidder = std::string(BRISOLT_SAMPLES_DIR) + "/Bieter.ini";

class CliWrite : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string Write(const std::string& Name, const std::string& Content)
    {
        std::ofstream(Dir + "/" + Name, std::ios::binary) << Content;
        return Dir + "/" + Name;
    }
    std::string Dir;
};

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

TEST_F(CliWrite, BidFromPriceListReadsBackWithPricesAndBidder)
{
    for (const char* ext : {".P84", ".X84"}) {
        SCOPED_TRACE(ext);
        const std::string bid = Dir + "/Angebot" + ext;
        TCliResult r = RunCli({"bid", kSample, bid, "--prices", kPrices, "--bidder", kBidder});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, "Die Angebotsdatei wurde erstellt:\n" + bid +
                             "\n\nAngebotssumme netto: 63.246,38 \u20AC, brutto: 75.263,19 \u20AC\n");
        EXPECT_EQ(r.Err, "");
        auto doc = LoadGaebFile(bid);
        EXPECT_EQ(doc->DP, u"84");
        EXPECT_DOUBLE_EQ(doc->Total(), 63246.38);
        const TGaebItem* steel = FindOZ(doc->Items, u"02.02.0030");
        ASSERT_TRUE(steel);
        EXPECT_TRUE(steel->HasEP);
        EXPECT_DOUBLE_EQ(steel->EP, 1685);
        const TGaebItem* indexed = FindOZ(doc->Items, u"02.01.0020A");
        ASSERT_TRUE(indexed);
        EXPECT_DOUBLE_EQ(indexed->EP, 7.25);
    }
}

TEST_F(CliWrite, BidIsRefusedWithoutWritingAnything)
{
    const std::string bid = Dir + "/Angebot.P84";
    struct Case { std::string name; std::vector<std::string> args; std::string message; };
    const Case cases[] = {
        {"no bidder", {"bid", kSample, bid, "--prices", kPrices},
         "Bitte geben Sie Ihre Firmendaten f\u00FCr die Angebotsdatei an."},
        {"unknown OZ", {"bid", kSample, bid, "--bidder", kBidder, "--prices", Write("a.csv", "OZ;EP\n01.01.0010;1\n09.09.9999;2\n")},
         "Zeile 3"},
        {"duplicate OZ", {"bid", kSample, bid, "--bidder", kBidder, "--prices", Write("b.csv", "OZ;EP\n01.01.0010;1\n01.01.0010;2\n")},
         "Zeile 3"},
        {"negative price", {"bid", kSample, bid, "--bidder", kBidder, "--prices", Write("c.csv", "OZ,EP\n01.01.0010,-1\n")},
         "Zeile 2"},
        {"no number", {"bid", kSample, bid, "--bidder", kBidder, "--prices", Write("d.csv", "OZ;EP\n01.01.0010;zehn\n")},
         "Zeile 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCliResult r = RunCli(c.args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(bid));
    }
}

TEST_F(CliWrite, PriceTemplateListsEveryPosition)
{
    const std::string csv = Dir + "/Preise.csv";
    TCliResult r = RunCli({"prices", kSample, csv});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string text = ReadTextFile(csv);
    EXPECT_EQ(text.rfind("\xEF\xBB\xBFOZ;Kurztext;Menge;ME;EP\r\n", 0), 0u);
    EXPECT_NE(text.find("02.01.0020A;Zulage Bodenplatte wasserundurchl\u00E4ssig (WU);182,500;m\u00B2;\r\n"), std::string::npos);
}

TEST_F(CliWrite, ConvertKeepsTheTree)
{
    const std::string xml = Dir + "/Rohbau.X83";
    ASSERT_EQ(RunCli({"convert", kSample, xml}).ExitCode, 0);
    auto source = LoadGaebFile(kSample);
    auto converted = LoadGaebFile(xml);
    EXPECT_EQ(converted->FileFormat, gfXml);
    ASSERT_EQ(converted->Items.size(), source->Items.size());
    EXPECT_TRUE(FindOZ(converted->Items, u"02.01.0020A"));
    const TGaebItem* alternative = FindOZ(converted->Items, u"02.02.0020");
    ASSERT_TRUE(alternative);
    EXPECT_TRUE(alternative->Excluded);
    EXPECT_EQ(alternative->PosLabel, u"Wahlposition (Gruppe 1)");

    TCliResult r = RunCli({"convert", kSample, Dir + "/missing/Rohbau.X83"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err.rfind("Die Datei konnte nicht gespeichert werden:\n", 0), 0u) << r.Err;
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
        EXPECT_EQ(bytes.find("/AcroForm") != std::string::npos, form);
    }
    TCliResult r = RunCli({"pdf", kSample, Dir + "/missing/x.pdf"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err.rfind("Das PDF konnte nicht erstellt werden:\n", 0), 0u) << r.Err;
}

// A single huge value (a 20 MB short text, long text, key or ordinal number)
// is loaded and saved in both formats within ten times its size: texts are
// kept once in the model, raw texts are written from the block tree, and the
// GAEB 2000 file is encoded over its own text.
TEST_F(CliWrite, HugeValuesStayWithinASmallMultipleOfTheFile)
{
    constexpr std::size_t size = 20u * 1024 * 1024;
    const std::string head = "#begin[GAEB]\r\n#begin[Vergabe]\r\n[DP]83[end]\r\n#begin[LV]\r\n#begin[LVBereich]\r\n"
                             "[OZ]01[end]\r\n#begin[Position]\r\n[OZ]0010[end]\r\n[Menge]1,000[end]\r\n";
    const std::string tail = "#end[Position]\r\n#end[LVBereich]\r\n#end[LV]\r\n#end[Vergabe]\r\n#end[GAEB]\r\n";
    std::string words;
    while (words.size() < size)
        words += "Beton C25/30 ";
    std::string rtfLines = "{\\rtf1\\ansi\r\n";
    while (rtfLines.size() < size)
        rtfLines += "\\par Beton C25/30, Schalung glatt, Bewehrung nach Statik, Oberfl\\'e4che abgezogen\r\n";
    rtfLines += "}";
    const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/"
                                "DA83/3.3\"><Award><DP>83</DP><BoQ><BoQBody><Itemlist><Item RNoPart=\"";
    const struct {
        const char* Name;
        std::string Content;
    } cases[] = {
        {"Kurztext.P83", head + "#begin[Beschreibung]\r\n[Kurztext]" + words + "[end]\r\n#end[Beschreibung]\r\n" + tail},
        {"Langtext.P83", head + "#begin[Beschreibung]\r\n[Langtext]\r\n" + rtfLines + "\r\n[end]\r\n#end[Beschreibung]\r\n" +
                             tail},
        {"Schluessel.P83", head + "[" + std::string(size, 'K') + "]v[end]\r\n" + tail},
        {"Kurztext.X83", xmlHead + "1\"><Description><CompleteText><OutlineText><p>" + words +
                             "</p></OutlineText></CompleteText></Description></Item></Itemlist></BoQBody></BoQ></Award></GAEB>"},
        {"OZ.X83", xmlHead + std::string(size, '1') + "\"/></Itemlist></BoQBody></BoQ></Award></GAEB>"},
    };
    for (const auto& c : cases) {
        const std::string in = Write(c.Name, c.Content);
        const long budgetKb = static_cast<long>(10 * c.Content.size() / 1024) + 16 * 1024;
        for (const char* out : {"/aus.P83", "/aus.X83"}) {
            SCOPED_TRACE(std::string(c.Name) + " -> " + out);
            TCliResult r = RunCli({"convert", in, Dir + out});
            ASSERT_EQ(r.ExitCode, 0) << r.Err;
            EXPECT_LT(r.PeakKb, budgetKb);
        }
    }
}

} // namespace
