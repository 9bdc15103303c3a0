// The bidder's entries in the texts through the price sources: a row per
// entry in the templates, filled back with the checks the prices get, the
// bid form's entry fields, and an earlier bid's entries.

#include "prices/PriceReaders.h"

#include "model/BidderEntries.h"
#include "model/GaebError.h"
#include "prices/PriceSource.h"
#include "prices/PriceTestSupport.h"
#include "prices/PriceXlsxTemplate.h"
#include "read/GaebCodepage.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"
#include "write/GaebWriter.h"
#include "write/PriceCsv.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TGaebDoc> Tender()
{
    return LoadGaebFile(FixturePath("xml/TextComplements.X83"));
}

// OZ, number and value of each entry, "-" for an open one.
std::vector<std::string> EntryValues(const TGaebDoc& Doc)
{
    std::vector<std::string> out;
    for (const TBidderEntry& e : CollectBidderEntries(Doc))
        out.push_back(U16ToUtf8(e.Item->OZ) + "/" + std::to_string(e.Nr) + " " + (e.Open ? "-" : U16ToUtf8(e.Value)));
    return out;
}

const std::string kTemplate = "\xEF\xBB\xBFOZ;Kurztext;Menge;ME;EP;Angabe-Nr;Angabe\r\n"
                              "01.0010;Innentür;4,000;St;;;\r\n"
                              "01.0010;Bieterangabe: Angeb. Produkt: ';;;;1;\r\n"
                              "01.0010;Bieterangabe: Typ:;;;;2;\r\n"
                              "01.0020;Drücker;2,000;St;;;\r\n"
                              "01.0020;Bieterangabe: Drückergarnitur, Hersteller:;;;;1;\r\n";

} // namespace

TEST(PriceEntries, CsvTemplateHasARowPerEntryAndFillsThemBack)
{
    auto doc = Tender();
    ASSERT_EQ(PriceCsvTemplate(*doc), kTemplate);

    std::string filled = kTemplate;
    filled.replace(filled.find("St;;;\r\n"), 7, "St;250;;\r\n");
    filled.replace(filled.find(";1;\r\n"), 5, ";1;Muster X-100\r\n");
    filled.replace(filled.find(";2;\r\n"), 5, ";2;\"Typ 4; zweiflüglig\"\r\n");
    const TPriceResult r = ApplyPriceTable(*doc, ReadCsvPrices(filled), false);
    EXPECT_EQ(PriceResultText(r), "1 Einheitspreis neu gesetzt, 0 geändert, 0 gelöscht.\n"
                                  "1 Position hat noch keinen Einheitspreis.\n"
                                  "Bieterangaben im Text: 2 eingetragen, 0 geändert, 0 gelöscht.\n"
                                  "1 Bieterangabe im Text ist noch offen.");
    EXPECT_EQ(EntryValues(*doc),
        (std::vector<std::string>{"01.0010/1 Muster X-100", "01.0010/2 Typ 4; zweiflüglig", "01.0020/1 -"}));
    // The template of the filled LV carries the values; a blank clears one.
    const std::string again = PriceCsvTemplate(*doc);
    EXPECT_NE(again.find("01.0010;Bieterangabe: Typ:;;;;2;\"Typ 4; zweiflüglig\"\r\n"), std::string::npos) << again;
    const TPriceResult cleared = ApplyPriceTable(*doc, ReadCsvPrices(kTemplate), false);
    EXPECT_EQ(cleared.EntriesCleared, 2);
    EXPECT_EQ(cleared.EntriesOpen, 3u);

    // An LV without entries keeps the five columns; a column "Angabe" of the
    // user's own without "Angabe-Nr" is read as any other column.
    auto plain = MakeSampleDoc(false);
    EXPECT_TRUE(PriceCsvTemplate(*plain).starts_with("\xEF\xBB\xBFOZ;Kurztext;Menge;ME;EP\r\n"));
    EXPECT_EQ(ApplyPriceTable(*plain, ReadCsvPrices("OZ;EP;Angabe\n01.01.0010;4,5;lt. Angebot 12\n"), false).Set, 1);
}

TEST(PriceEntries, FaultyEntryRowsAreAllNamedAndNothingChanges)
{
    auto doc = Tender();
    const std::string table = "OZ;EP;Angabe-Nr;Angabe\n"
                              "01.0010;250;;\n"
                              "01.0010;;1;Muster\n"
                              "01.0010;;1;Anderes\n"     // the same entry again
                              "01.0020;;2;Hersteller\n"  // the position has one entry
                              "01.0020;12;1;Hersteller\n" // a price in an entry's row
                              "01.0030;;1;X\n"           // no such position
                              "01.0020;;x;X\n"           // no number
                              "01.0020;;;Y\n";           // a value without number
    EXPECT_EQ(PriceRefusal(*doc, ReadCsvPrices(table)),
        "Die Preisdatei enthält Fehler:\n"
        "Zeile 4, Spalte 4 (Angabe): Die Angabe 1 der OZ \"01.0010\" steht schon in Zeile 3.\n"
        "Zeile 5, Spalte 4 (Angabe): Position 01.0020 hat nur eine Bieterangabe im Text, nicht die Angabe 2.\n"
        "Zeile 6, Spalte 2 (EP): In der Zeile einer Bieterangabe steht kein Preis; er gehört in die Zeile der Position.\n"
        "Zeile 7, Spalte 1 (OZ): Die OZ \"01.0030\" gibt es im LV nicht.\n"
        "Zeile 8, Spalte 3 (Angabe-Nr): Die Angabe-Nr \"x\" ist keine ganze Zahl ab 1 (die Nummer der Bieterangabe im "
        "Text der Position, wie die Vorlage sie nennt).\n"
        "Zeile 9, Spalte 4 (Angabe): Die Angabe steht in einer Zeile ohne Angabe-Nr; Bieterangaben gehören in ihre "
        "eigenen Zeilen unter der Position, wie die Preisvorlage sie enthält.");
    EXPECT_EQ(EntryValues(*doc), (std::vector<std::string>{"01.0010/1 -", "01.0010/2 -", "01.0020/1 -"}));
    EXPECT_FALSE(doc->HasPrices());
}

TEST(PriceEntries, WorkbookTemplateCarriesTheEntriesBothWays)
{
    auto filled = Tender();
    filled->Items[0]->Children[0]->SetComplementValue({3, 1}, u"Muster X-100");
    filled->Items[0]->Children[1]->SetComplementValue({0, 1}, u"4711");
    const TBytes xlsx = PriceXlsxTemplate(*filled, TestStamp);
    auto doc = Tender();
    const TPriceResult r = ApplyPriceTable(*doc, ReadXlsxPrices(xlsx), false);
    EXPECT_EQ(r.EntriesSet, 2);
    EXPECT_EQ(EntryValues(*doc), (std::vector<std::string>{"01.0010/1 Muster X-100", "01.0010/2 -", "01.0020/1 4711"}));
    // Filled back into the LV they came from, nothing changes, not even the text's form.
    const TPriceResult same = ApplyPriceTable(*filled, ReadXlsxPrices(xlsx), false);
    EXPECT_EQ(same.EntriesSet + same.EntriesChanged + same.EntriesCleared, 0);
    EXPECT_EQ(PriceResultText(same).find("Bieterangaben im Text:"), std::string::npos);
}

TEST(PriceEntries, BidFormEntryFieldsAreReadBack)
{
    auto doc = Tender();
    const std::string form = FilledFormFields(*doc,
        {{"EP_1", "250,00"}, {"Angabe_01_0010_2", " Typ 4 "}, {"Angabe_01_0020_1", "Hoppe"}});
    const TPriceTable table = ReadPdfFormPrices(*doc, form);
    ASSERT_EQ(table.EntryValues.size(), 3u); // the empty field of entry 1 offers nothing
    const TPriceResult r = ApplyPriceTable(*doc, table, false);
    EXPECT_EQ(r.Set, 1);
    EXPECT_EQ(r.EntriesSet, 2);
    EXPECT_EQ(EntryValues(*doc), (std::vector<std::string>{"01.0010/1 -", "01.0010/2 Typ 4", "01.0020/1 Hoppe"}));

    // The bid carries them; read back, they stand where they were typed.
    const std::string dir = MakeTempDir();
    SaveGaebFile(*doc, dir + "/Angebot.X84", wmAngebot, TestStamp);
    auto back = LoadGaebFile(dir + "/Angebot.X84");
    EXPECT_EQ(EntryValues(*back), EntryValues(*doc));
}

TEST(PriceEntries, AnEarlierBidsEntriesAreTakenWhereTheTenderAsksTheSame)
{
    auto earlier = Tender();
    earlier->Items[0]->Children[0]->SetComplementValue({3, 1}, u"Muster X-100");
    earlier->Items[0]->Children[1]->SetComplementValue({0, 1}, u"Hoppe");
    auto doc = Tender();
    // The tender now asks for something else in 01.0020.
    TRichText text = doc->Items[0]->Children[1]->Langtext.Paras();
    text[0].Runs[0].Text = u"Türstopper, Fabrikat: ";
    doc->Items[0]->Children[1]->SetLangtext(text);
    const TPriceTable table = GaebPricesOf(*doc, *earlier);
    ASSERT_EQ(table.Notes.size(), 1u);
    EXPECT_EQ(table.Notes[0], u"1 Bieterangabe der Quelle passt zu keiner Angabe im LV und wurde nicht übernommen.");
    ApplyPriceTable(*doc, table, false);
    EXPECT_EQ(EntryValues(*doc), (std::vector<std::string>{"01.0010/1 Muster X-100", "01.0010/2 -", "01.0020/1 -"}));
}

TEST(PriceEntries, ARemarksEntriesAreNamedByTheRemarksNumber)
{
    auto doc = Tender();
    // A remark after the positions asks the bidder too (remarks have no OZ).
    TGaebItem& range = *doc->Items[0];
    TGaebItem* remark = range.AddChild(gkHinweis);
    remark->Kurztext = u"Hinweis";
    TRichText text = range.Children[1]->Langtext.Paras();
    text[0].Runs[0].Text = u"Angebotener Hersteller: ";
    remark->SetLangtext(text);

    const std::string csv = PriceCsvTemplate(*doc);
    EXPECT_TRUE(csv.ends_with("01.0020;Bieterangabe: Drückergarnitur, Hersteller:;;;;1;\r\n"
                              "Hinweis 1;Bieterangabe: Angebotener Hersteller:;;;;1;\r\n"))
        << csv;
    ApplyPriceTable(*doc, ReadCsvPrices("OZ;EP;Angabe-Nr;Angabe\nHinweis 1;;1;Hoppe\n"), false);
    EXPECT_EQ(EntryValues(*doc).back(), "/1 Hoppe");
    EXPECT_EQ(PriceRefusal(*doc, ReadCsvPrices("OZ;EP;Angabe-Nr;Angabe\nHinweis 2;;1;X\n")),
        "Die Preisdatei enthält Fehler:\nZeile 2, Spalte 1 (OZ): Die OZ \"Hinweis 2\" gibt es im LV nicht.");

    // The bid form has its field, read back like a position's.
    remark->SetComplementValue({0, 1}, u"");
    const TPriceTable form = ReadPdfFormPrices(*doc, FilledFormFields(*doc, {{"Angabe_Hinweis_1_1", "FSB"}}));
    ApplyPriceTable(*doc, form, false);
    EXPECT_EQ(EntryValues(*doc).back(), "/1 FSB");
}
