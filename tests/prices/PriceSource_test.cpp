/*
 * Tests the shared price pipeline, independent of any file format: detecting a source by its first
 * bytes, checking the entries of a TPriceTable, reporting all faults together, confirming reviews,
 * and showing that every source format gives the typed bid. Most tests build the table by hand
 * with Entry, so the checks in PriceRefusal, PlanPrices and ApplyPriceTable run without a reader.
 * The last test goes the other way, through real files and ReadPriceSource.
 */
#include "prices/PriceSource.h"

#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "prices/PriceReaders.h"
#include "prices/PriceTestSupport.h"
#include "prices/PriceXlsxTemplate.h"
#include "support/TestSupport.h"
#include "write/GaebEncode.h"
#include "write/PriceCsv.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

namespace {

// Builds an entry for row Order, whose place texts name that row. A Number stands for a cell
// stored as a number. Without a Number, Text is the typed price.
TPriceEntry Entry(int Order, std::u16string OZ, std::optional<double> Number, std::u16string Text = {})
{
    TPriceEntry e;
    e.Order = Order;
    e.OZ = std::move(OZ);
    e.OZWhere = "Zeile " + std::to_string(Order) + " (OZ)";
    e.RowName = "Zeile " + std::to_string(Order);
    e.EPNumber = Number;
    e.EPText = std::move(Text);
    e.EPWhere = "Zeile " + std::to_string(Order) + " (EP)";
    return e;
}

} // namespace

TEST(PriceSource, KindIsToldByContentNotByName)
{
    // Only the leading bytes decide the kind: GAEB markers count even after a byte-order mark or
    // spaces, and any other head, the empty one included, falls back to CSV.
    const std::pair<std::string, TPriceSourceKind> cases[] = {
        {"%PDF-1.4\n", psPdfForm},
        {std::string("PK\x03\x04", 4), psXlsx},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", psXlsx},
        {"#begin[GAEB]", psGaeb},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><GAEB>", psGaeb},
        {"  <GAEB xmlns=\"x\">", psGaeb},
        {"00 GAEB 90 Festformat", psGaeb},
        {"\xEF\xBB\xBFOZ;Kurztext;EP\r\n", psCsv},
        {"OZ,EP\n01.0010,5\n", psCsv},
        {"", psCsv},
    };
    for (const auto& [head, kind] : cases) {
        SCOPED_TRACE(head);
        EXPECT_EQ(DetectPriceSource(head), kind);
    }
}

TEST(PriceSource, NumbersStoredAsNumbersFollowTheTypedRules)
{
    auto doc = MakeSampleDoc(false);
    TPriceTable t;
    t.Kind = psXlsx;
    // 5.125 is a number, not the ambiguous text "5.125"; the rest are refused as typed ones are.
    t.Entries = {Entry(2, u"01.01.0010", 5.125), Entry(3, u"01.01.0020", 12.3456), Entry(4, u"01.01.0020A", -1),
        Entry(5, u"01.01.0030", 1e20), Entry(6, u"01.01.0040", std::nullopt, u"5.120"),
        Entry(7, u"02.01.0010", std::nullopt, u"1.234,50")};
    EXPECT_EQ(PriceRefusal(*doc, t),
        "Die Preisdatei enthält Fehler:\n"
        "Zeile 3 (EP): Der Preis \"12,3456\" hat mehr als drei Nachkommastellen; GAEB-Einheitspreise haben höchstens drei.\n"
        "Zeile 4 (EP): Der Preis \"-1\" ist negativ; ein Einheitspreis ist 0 oder größer.\n"
        "Zeile 5 (EP): Der Preis \"100000000000000000000\" ist zu groß; ein Einheitspreis hat in GAEB höchstens 10 "
        "Stellen vor dem Komma.\n"
        "Zeile 6 (EP): Der Preis \"5.120\" ist nicht eindeutig: 5120 oder 5,12? Schreiben Sie 5120 oder 5,12.");
    // A refused table writes nothing, not even its valid entries.
    EXPECT_FALSE(doc->HasPrices());
    // Keeps only the 5.125 entry and adds the valid text entry. That gives 2 prices, so 8 - 2 = 6
    // positions stay unpriced, the first of them 01.01.0020 in LV order.
    t.Entries.resize(1);
    t.Entries.push_back(Entry(7, u"02.01.0010", std::nullopt, u"1.234,50"));
    const TPriceResult r = ApplyPriceTable(*doc, t, false);
    EXPECT_EQ(r.Set, 2);
    EXPECT_EQ(r.Unpriced.size(), 6u);
    EXPECT_EQ(r.Unpriced.front()->OZ, u"01.01.0020");
}

TEST(PriceSource, FaultsOfEverySortAreToldTogetherInRowOrder)
{
    auto doc = MakeSampleDoc(false);
    TPriceTable t;
    t.Kind = psXlsx;
    TPriceEntry number = Entry(5, u"1010010", 3.0);
    // Marks the OZ as read from a numeric cell, which adds the hint to format the column as text.
    number.OZWasNumber = true;
    t.Entries = {Entry(2, u"01.01.0010", 1.0), Entry(3, u"01.01.0010", 2.0), Entry(4, u"01", 1.0), number,
        Entry(6, u"", 1.0), Entry(7, u"01", std::nullopt)};
    // The reader's own fault for row 1 is merged with the entry checks and sorted by row, so it
    // comes first.
    t.Faults.push_back({1, "Zeile 1", "Kopf"});
    EXPECT_EQ(PriceRefusal(*doc, t),
        "Die Preisdatei enthält Fehler:\n"
        "Zeile 1: Kopf\n"
        "Zeile 3 (OZ): Die OZ \"01.01.0010\" steht schon in Zeile 2.\n"
        "Zeile 4 (OZ): Die OZ \"01\" gehört zu einem Bereich; Preise haben nur Positionen.\n"
        "Zeile 5 (OZ): Die OZ \"1010010\" gibt es im LV nicht. Die Zelle enthält eine Zahl statt eines Textes; die "
        "Spalte OZ als Text formatieren und die OZ neu eintragen.\n"
        "Zeile 6 (OZ): Die OZ fehlt.");
}

TEST(PriceSource, PricesToReviewAreTakenOnlyWhenConfirmed)
{
    auto doc = MakeSampleDoc(false);
    TPriceTable t;
    t.Kind = psGaeb;
    // With BlankClears false, the empty price of 01.01.0030 offers nothing instead of deleting a
    // price.
    t.BlankClears = false;
    t.Entries = {Entry(1, u"01.01.0010", 4.5), Entry(2, u"01.01.0020", 12.0), Entry(3, u"01.01.0030", std::nullopt)};
    t.Entries[1].Review = true;
    t.Entries[1].ReviewOld = u"Kurztext: Baugrube";
    t.Entries[1].ReviewNew = u"Kurztext: Baugrube ausheben";
    t.Notes = {u"Hinweis"};

    const TPricePlan plan = PlanPrices(*doc, t);
    ASSERT_EQ(plan.Reviews.size(), 1u);
    // The single review is refused, so only 01.01.0010 is set. The summary lists the refused
    // review with its old and new text, then the notes, then the 7 unpriced positions.
    TPriceResult r = ApplyPricePlan(*doc, plan, {false});
    EXPECT_EQ(r.Set, 1);
    EXPECT_EQ(PriceResultText(r),
        "1 Einheitspreis neu gesetzt, 0 geändert, 0 gelöscht.\n"
        "1 Preis \"geändert, bitte prüfen\" (0 übernommen):\n"
        "  01.01.0020 12,00 nicht übernommen: vorher \"Kurztext: Baugrube\", jetzt \"Kurztext: Baugrube ausheben\"\n"
        "Hinweis\n"
        "7 Positionen haben noch keinen Einheitspreis.");
    // Taking every review now sets 01.01.0020. 01.01.0010 already has the same price and counts as
    // neither set nor changed.
    r = ApplyPriceTable(*doc, t, true);
    EXPECT_EQ(r.Set, 1);
    EXPECT_EQ(r.Changed, 0); // 01.01.0010 has its price already
    EXPECT_TRUE(r.Reviews[0].Taken);
}

TEST(PriceSource, ABidPricedFromEverySourceEqualsTheTypedBid)
{
    auto typed = MakeSampleDoc(false);
    TypePrices(*typed, TypedPrices());
    const std::string expected = BidBytes(*typed);
    const std::string dir = MakeTempDir();

    auto priced = MakeSampleDoc(false);
    TypePrices(*priced, TypedPrices());
    std::vector<std::pair<std::string, std::string>> sources{
        {"Preise.csv", PriceCsvTemplate(*priced)},
        {"Preise.xlsx", PriceXlsxTemplate(*priced, TestStamp)},
    };
    // The form of the unpriced tender, filled as a bidder types: German notation.
    std::map<int, std::string> typedValues;
    auto tender = MakeSampleDoc(false);
    int n = 0;
    for (const TGaebItem* p : PricePositions(*tender)) {
        const double ep = TypedPrices().at(p->OZ);
        // Each price is written in German grouped notation with the decimals it needs, as a bidder
        // would type it into the form.
        typedValues[++n] = S8(FormatGrouped(ep, PriceDecimals(ep)));
    }
    sources.push_back({"Formular.pdf", FilledForm(*tender, typedValues)});
    // An earlier bid of the same LV.
    sources.push_back({"Angebot.X84", expected});

    for (const auto& [name, bytes] : sources) {
        SCOPED_TRACE(name);
        auto doc = MakeSampleDoc(false);
        const std::string path = WriteTemp(dir, name, bytes);
        const TPriceResult r = ApplyPriceTable(*doc, ReadPriceSource(*doc, path), false);
        EXPECT_EQ(r.Set, 8);
        EXPECT_TRUE(r.Unpriced.empty());
        // Every source, read from a file of its own name, must give a bid byte for byte equal to
        // the typed one.
        EXPECT_EQ(BidBytes(*doc), expected);
    }
}
