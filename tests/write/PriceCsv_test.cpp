#include "write/PriceCsv.h"

#include "model/GaebError.h"
#include "support/TestSupport.h"
#include "write/BidderIni.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

const TGaebItem& Find(const TGaebDoc& Doc, std::u16string_view OZ)
{
    const TGaebItem* found = nullptr;
    auto walk = [&](auto& self, const std::vector<std::unique_ptr<TGaebItem>>& items) -> void {
        for (const auto& i : items) {
            if (i->OZ == OZ)
                found = i.get();
            self(self, i->Children);
        }
    };
    walk(walk, Doc.Items);
    if (!found)
        throw std::runtime_error("no such OZ");
    return *found;
}

} // namespace

TEST(PriceCsv, TemplateListsEveryPositionInGermanNotation)
{
    auto doc = MakeSampleDoc(false);
    TGaebItem& p = const_cast<TGaebItem&>(Find(*doc, u"01.01.0010"));
    p.EP = 1234.5;
    p.HasEP = true;
    p.Kurztext = u"Abtrag; \"Oberboden\"";
    p.Menge = 1234.5;
    EXPECT_EQ(PriceCsvTemplate(*doc),
        "\xEF\xBB\xBFOZ;Kurztext;Menge;ME;EP\r\n"
        "01.01.0010;\"Abtrag; \"\"Oberboden\"\"\";1.234,500;m2;1.234,50\r\n"
        "01.01.0020;Baugrube ausheben;80,000;m3;\r\n"
        "01.01.0020A;Baugrube ausheben, Zulage Fels;10,000;m3;\r\n"
        "01.01.0030;Wasserhaltung;1,000;psch;\r\n"
        "01.01.0040;Bodenaustausch;25,000;m3;\r\n"
        "02.01.0010;Mauerwerk KS 24 cm;50,000;m2;\r\n"
        "02.01.0020;Mauerwerk Ziegel 24 cm;50,000;m2;\r\n"
        "02.01.0030;Baustelleneinrichtung;;psch;\r\n");
}

TEST(PriceCsv, AppliesPricesInBothNotationsAndSeparators)
{
    auto doc = MakeSampleDoc(true); // the lump sum carries a total price
    ApplyPriceCsv(*doc, "\xEF\xBB\xBF" "Kurztext;OZ;EP\r\n"
                        "x;01.01.0010;1.234,5\r\n"
                        "\r\n"
                        "y; 02.01.0030 ;12.5\r\n"
                        "z;01.01.0020;\r\n");
    EXPECT_EQ(Find(*doc, u"01.01.0010").EP, 1234.5);
    EXPECT_TRUE(Find(*doc, u"02.01.0030").HasEP);
    EXPECT_FALSE(Find(*doc, u"02.01.0030").HasGP);
    EXPECT_EQ(Find(*doc, u"02.01.0030").EP, 12.5);
    EXPECT_EQ(Find(*doc, u"01.01.0020").EP, 12.345); // empty EP: unchanged

    ApplyPriceCsv(*doc, "OZ,EP\n01.01.0030,\"1.000,25\"\n");
    EXPECT_EQ(Find(*doc, u"01.01.0030").EP, 1000.25);

    // The template read back changes nothing.
    auto copy = MakeSampleDoc(true);
    ApplyPriceCsv(*copy, PriceCsvTemplate(*copy));
    EXPECT_EQ(Find(*copy, u"01.01.0020").EP, 12.345);
    EXPECT_TRUE(Find(*copy, u"02.01.0030").HasGP);
}

TEST(PriceCsv, FaultyRowsNameTheLineAndChangeNothing)
{
    struct {
        const char* Csv;
        const char* Message;
    } cases[] = {
        {"OZ;EP\n01.01.0010;5\n09.0010;5\n", "Preisliste, Zeile 3: Die OZ \"09.0010\" gibt es im LV nicht."},
        {"OZ;EP\n01.01.0010;5\n\"01.01\n\";1\n", "Preisliste, Zeile 3: Die OZ \"01.01\" gibt es im LV nicht."},
        {"OZ;EP\n01.01.0010;5\n01.01.0010;6\n", "Preisliste, Zeile 3: Die OZ \"01.01.0010\" steht schon in Zeile 2."},
        {"OZ;EP\n01.01.0010;5\n01.01.0020;abc\n", "Preisliste, Zeile 3: Der Preis \"abc\" ist keine Zahl."},
        {"OZ;EP\n01.01.0010;5\n01.01.0020;-1,5\n", "Preisliste, Zeile 3: Der Preis \"-1,5\" ist negativ."},
        {"OZ;Preis\n01.01.0010;5\n", "Preisliste, Zeile 1: Die Kopfzeile nennt die Spalten OZ und EP nicht."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Csv);
        auto doc = MakeSampleDoc(false);
        try {
            ApplyPriceCsv(*doc, c.Csv);
            ADD_FAILURE() << "no error";
        } catch (const EGaebError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        EXPECT_FALSE(doc->HasPrices());
    }
}

TEST(BidderIni, ReadsTheBidderSectionAndChecksTheName)
{
    std::string dir = MakeTempDir();
    std::string file = dir + "/bieter.ini";
    std::ofstream(file) << "\xEF\xBB\xBF[Angebot]\r\nUStSatz=19\r\n[bieter]\r\nname1 = Müller Bau GmbH\r\nStrasse=Hauptstr. 1\r\n"
                           "PLZ=12345\r\nOrt=Musterstadt\r\n[Allgemein]\r\nName2=not this\r\n";
    TGaebDoc doc;
    doc.BieterName2 = u"old";
    ReadBidderIni(file, doc);
    EXPECT_EQ(S8(doc.BieterName1), "Müller Bau GmbH");
    EXPECT_EQ(S8(doc.BieterName2), "");
    EXPECT_EQ(S8(doc.BieterStrasse), "Hauptstr. 1");
    EXPECT_EQ(S8(doc.BieterPLZ), "12345");
    EXPECT_EQ(S8(doc.BieterOrt), "Musterstadt");
    EXPECT_NO_THROW(CheckBidderForBid(doc));

    doc.BieterName1 = u"  ";
    try {
        CheckBidderForBid(doc);
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        EXPECT_EQ(std::string(e.what()), "Bitte geben Sie Ihre Firmendaten für die Angebotsdatei an.");
    }
    EXPECT_THROW(ReadBidderIni(dir + "/missing.ini", doc), EGaebError);
}

TEST(PriceCsv, TemplateReplacesTheFileInOneStepKeepingItsPermissions)
{
    const std::string dir = MakeTempDir();
    auto doc = MakeSampleDoc(false);
    const std::string file = dir + "/Preise.csv";
    std::ofstream(file) << "alt";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    WritePriceCsvTemplate(*doc, file);
    EXPECT_EQ(ReadTextFile(file), PriceCsvTemplate(*doc));
    EXPECT_EQ(std::filesystem::status(file).permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0644), 0);
    EXPECT_THROW(WritePriceCsvTemplate(*doc, dir + "/pipe"), EGaebError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
    std::filesystem::remove_all(dir);
}
