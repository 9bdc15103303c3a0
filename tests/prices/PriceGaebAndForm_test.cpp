/*
 * Tests taking prices from an earlier GAEB bid and from the program's PDF price form, and
 * comparing two LVs. GaebPricesOf turns a source LV into a price table. PlanPrices checks that
 * table and splits off as reviews the positions whose texts changed, and ApplyPricePlan or
 * ApplyPriceTable writes the prices. The form tests build forms with TReport or FilledForm and
 * expect ReadPdfFormPrices to refuse forms of another LV. CompareLvs is checked against one
 * changed copy of the sample LV.
 */
#include "prices/PriceReaders.h"

#include "model/GaebError.h"
#include "pdf/GaebPdf.h"
#include "prices/LvDiff.h"
#include "prices/PriceSource.h"
#include "prices/PriceTestSupport.h"
#include "support/TestSupport.h"
#include "write/GaebWriter.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

namespace {

// Linear search over the price positions in LV order; the first match wins, and an unknown OZ
// throws std::runtime_error so a mistyped OZ fails the test loudly.
TGaebItem& Pos(TGaebDoc& Doc, std::u16string_view OZ)
{
    for (TGaebItem* p : PricePositions(Doc))
        if (p->OZ == OZ)
            return *p;
    throw std::runtime_error("no such OZ");
}

// Returns the EGaebError message of a refused form, or an empty string when the form is read.
// Other exceptions pass through.
std::string FormRefusal(const TGaebDoc& Tender, const std::string& Pdf)
{
    try {
        ReadPdfFormPrices(Tender, Pdf);
    } catch (const EGaebError& e) {
        return e.what();
    }
    return "";
}

// The earlier issue of the tender with its prices: one position renamed, one
// with another unit, one made provisional, one the new issue dropped.
std::unique_ptr<TGaebDoc> EarlierBid()
{
    auto old = MakeSampleDoc(false);
    // Every position gets its typed price first, so each change below decides whether that price
    // is taken directly or offered for review.
    TypePrices(*old, TypedPrices());
    Pos(*old, u"01.01.0010").Kurztext = U("Oberboden abtragen und entsorgen");
    Pos(*old, u"01.01.0020").ME = u"m2";
    // Both the shown text and the raw code of the position kind change, so the kind differs from
    // the tender's normal position.
    Pos(*old, u"01.01.0020A").Bedarf = U("Bedarfsposition mit GB");
    Pos(*old, u"01.01.0020A").BedarfRaw = u"M";
    Pos(*old, u"01.01.0030").SetMenge(2); // a new quantity keeps the price as it is
    TGaebItem& range = *old->Items[2]->Children[0];
    // This position exists only in the earlier bid, so its price of 7 has nowhere to go and
    // becomes a note.
    TGaebItem* gone = range.AddChild(gkPosition);
    gone->OZ = u"02.01.0040";
    gone->Kurztext = u"Sturz";
    gone->SetEP(7);
    return old;
}

} // namespace

TEST(PriceGaeb, ChangedPositionsAreOfferedForReviewWithOldAndNewText)
{
    auto tender = MakeSampleDoc(false);
    const TPriceTable t = GaebPricesOf(*tender, *EarlierBid());
    ASSERT_EQ(t.Notes.size(), 1u);
    EXPECT_EQ(t.Notes[0], U("1 Preis der Quelle gehört zu einer Position, die das LV nicht hat: 02.01.0040"));

    // The three reviews come in LV order: the changed Kurztext, the changed unit and the changed
    // kind.
    TPricePlan plan = PlanPrices(*tender, t);
    ASSERT_EQ(plan.Reviews.size(), 3u);
    EXPECT_EQ(plan.Reviews[0].OZ, u"01.01.0010");
    EXPECT_EQ(plan.Reviews[0].Old, U("Kurztext: Oberboden abtragen und entsorgen"));
    EXPECT_EQ(plan.Reviews[0].New, U("Kurztext: Oberboden abtragen"));
    EXPECT_EQ(plan.Reviews[1].Old, U("ME: m2"));
    EXPECT_EQ(plan.Reviews[1].New, U("ME: m3"));
    EXPECT_EQ(plan.Reviews[2].Old, U("Art: Bedarfsposition mit GB"));
    EXPECT_EQ(plan.Reviews[2].New, U("Art: Normalposition"));

    // Without a word only the unchanged positions are priced; the user may tick some.
    TPriceResult r = ApplyPricePlan(*tender, plan, {false, true});
    EXPECT_EQ(r.Set, 6);
    EXPECT_FALSE(Pos(*tender, u"01.01.0010").HasEP);
    EXPECT_EQ(Pos(*tender, u"01.01.0020").EP, 12.345);
    // 800 is the earlier price, unchanged although the earlier quantity was 2.
    EXPECT_EQ(Pos(*tender, u"01.01.0030").EP, 800);
    ASSERT_EQ(r.Unpriced.size(), 2u);

    // A source that names an OZ twice prices nothing.
    auto twice = EarlierBid();
    // Renaming the extra position to an OZ the source already has makes the source name 02.01.0010
    // twice, and the whole table is refused.
    Pos(*twice, u"02.01.0040").OZ = u"02.01.0010";
    auto fresh = MakeSampleDoc(false);
    try {
        PlanPrices(*fresh, GaebPricesOf(*fresh, *twice));
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        EXPECT_EQ(std::string(e.what()), "Die Preisdatei enthält Fehler:\nPosition 02.01.0010 der Quelle: Die OZ "
                                         "\"02.01.0010\" steht schon in der 6. Position der Quelle.");
    }
}

TEST(PriceGaeb, AnyFileTheReaderReadsIsASource)
{
    const std::string dir = MakeTempDir();
    auto old = EarlierBid();
    for (const char* name : {"Alt.P84", "Alt.X83"}) {
        SCOPED_TRACE(name);
        SaveGaebFile(*old, dir + "/" + name, wmSave, TestStamp);
        auto tender = MakeSampleDoc(false);
        const TPriceTable t = ReadPriceSource(*tender, dir + "/" + name);
        EXPECT_EQ(t.Kind, psGaeb);
        // Passing true takes every review, so all 8 positions are priced while the 3 reviews are
        // still reported.
        const TPriceResult r = ApplyPriceTable(*tender, t, true);
        EXPECT_EQ(r.Set, 8);
        EXPECT_EQ(r.Reviews.size(), 3u);
    }
}

TEST(PriceForm, TheFormNamesEachUnitPriceFieldsPosition)
{
    auto doc = MakeSampleDoc(false);
    TReport report(*doc, u"LV.X83", true, TestStamp);
    report.Layout();
    const std::string pdf = report.Pdf->SaveToBytes();
    // The widget's dictionary, from its name to the end of its line.
    auto widget = [&](const std::string& Name) {
        const std::size_t at = pdf.find("/T (" + Name + ")");
        return at == std::string::npos ? std::string() : pdf.substr(at, pdf.find('\n', at) - at);
    };
    // /TU carries the OZ of the field's position: EP_1 belongs to the first position and EP_8 to
    // the last. The total-price fields carry none.
    EXPECT_NE(widget("EP_1").find(" /TU (01.01.0010) "), std::string::npos) << widget("EP_1");
    EXPECT_NE(widget("EP_8").find(" /TU (02.01.0030) "), std::string::npos) << widget("EP_8");
    EXPECT_EQ(widget("GP_1").find("/TU"), std::string::npos) << widget("GP_1");
}

TEST(PriceForm, FilledValuesAreCheckedLikeTypedOnes)
{
    auto doc = MakeSampleDoc(false);
    // Field 1 is valid and field 3 is empty. Fields 2 and 4 are refused, and both faults appear in
    // one message in field order.
    const std::string pdf = FilledForm(*doc, {{1, "4,50"}, {2, "5.120"}, {3, ""}, {4, "abc"}});
    try {
        PlanPrices(*doc, ReadPdfFormPrices(*doc, pdf));
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        EXPECT_EQ(std::string(e.what()),
            "Die Preisdatei enthält Fehler:\n"
            "Feld EP_2 (OZ 01.01.0020): Der Preis \"5.120\" ist nicht eindeutig: 5120 oder 5,12? Schreiben Sie 5120 "
            "oder 5,12.\n"
            "Feld EP_4 (OZ 01.01.0030): Der Preis \"abc\" ist keine Zahl. Schreiben Sie den Preis z. B. als 1234,50 "
            "oder 1.234,50 (oder 1234.50).");
    }
    // An empty field offers nothing: the price the LV has stays.
    const std::string filled = FilledForm(*doc, {{1, "4,50"}});
    // A price already in the LV, which the empty field of this position must leave alone.
    Pos(*doc, u"01.01.0020A").SetEP(3);
    const TPriceResult r = ApplyPriceTable(*doc, ReadPdfFormPrices(*doc, filled), false);
    EXPECT_EQ(r.Set, 1);
    EXPECT_EQ(Pos(*doc, u"01.01.0020A").EP, 3);
}

TEST(PriceForm, FormsOfOtherLvsAndOtherPdfsAreRefused)
{
    auto tender = MakeSampleDoc(false);
    const std::string form = FilledForm(*tender, {{1, "1"}});

    auto longer = MakeSampleDoc(false);
    // The extra position gives 9 positions against the form's 8 fields, so the count check refuses
    // the form.
    longer->Items[1]->Children[0]->AddChild(gkPosition)->OZ = u"01.01.0050";
    auto renumbered = MakeSampleDoc(false);
    // Same count, but field EP_4's /TU names the old OZ. The message counts the mismatches (1 of
    // 8) and lists each one.
    Pos(*renumbered, u"01.01.0030").OZ = u"01.01.0031";
    auto priced = MakeSampleDoc(true);
    TReport report(*priced, u"LV.X83", true, TestStamp);
    report.Layout();
    // One million fields all named EP_1, built as text. The reader is expected to refuse them by
    // count, against a bound of 40 for this LV.
    std::string million = "%PDF-1.4\n1 0 obj << /Type /Catalog /AcroForm << /Fields [";
    for (int i = 0; i < 1000000; ++i)
        million += "<< /T (EP_1) >> ";
    million += "] >> >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";

    const struct {
        const TGaebDoc* Tender;
        std::string Pdf;
        std::string Message;
    } cases[] = {
        {longer.get(), form,
            "Das PDF-Preisformular kann nicht gelesen werden: es hat 8 Preisfelder, das LV 9 Positionen. Es gehört "
            "nicht zu diesem LV (oder zu einer anderen Fassung)."},
        {renumbered.get(), form,
            "Das PDF-Preisformular kann nicht gelesen werden: die OZ der Preisfelder passen nicht zu diesem LV (1 von 8):"
            "\nFeld EP_4: im Formular OZ \"01.01.0030\", im LV OZ \"01.01.0031\""},
        {tender.get(), report.Pdf->SaveToBytes(),
            "Das PDF ist kein Preisformular dieses Programms (es hat keine Felder EP_1, EP_2 … für die Einheitspreise)."},
        {tender.get(), million,
            "Das PDF-Preisformular kann nicht gelesen werden: es hat 1000000 Felder, ein Formular dieses LV höchstens 40. "
            "Es gehört nicht zu diesem LV."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormRefusal(*c.Tender, c.Pdf), c.Message);
    // Bytes that qpdf cannot parse give a message about a damaged file rather than an escaping
    // exception.
    EXPECT_NE(FormRefusal(*tender, "%PDF-1.4\nkaputt").find("beschädigt"), std::string::npos)
        << FormRefusal(*tender, "%PDF-1.4\nkaputt");
}

TEST(LvDiff, PositionsAddedRemovedMovedAndChangedWithTheirTotals)
{
    auto before = MakeSampleDoc(true);
    auto after = MakeSampleDoc(true);
    Pos(*after, u"01.01.0010").SetMenge(130);
    Pos(*after, u"01.01.0010").SetEP(5);
    Pos(*after, u"01.01.0020").SetKurztext(u"Baugrube ausheben, tief");
    // A change of both OZ and Kurztext counts as a new position plus a dropped one.
    Pos(*after, u"01.01.0020").SetOZ(u"01.01.0025"); // renumbered and retitled: added and removed
    // With the same texts, only a new OZ is matched as the same position and reported as a changed
    // OZ field.
    Pos(*after, u"01.01.0030").SetOZ(u"01.01.0035"); // renumbered only: same texts
    // 02.01.0030 moves in front of 02.01.0010.
    auto& list = after->Items[2]->Children[0]->Children;
    // Rotating moves the range's last position to the front, which the diff reports as a move
    // only.
    std::rotate(list.begin(), list.end() - 1, list.end());
    TGaebItem* fresh = after->Items[2]->Children[0]->AddChild(gkPosition);
    fresh->OZ = u"02.01.0040";
    fresh->Kurztext = u"Sturz";

    const TLvDiff d = CompareLvs(*before, *after);
    std::vector<std::string> got;
    for (const TDiffEntry& e : d.Entries) {
        std::string line = S8(DiffKindName(e.Kind)) + " " + S8(e.OZ) + (e.Moved ? " verschoben" : "");
        for (const TDiffField& f : e.Fields)
            line += " | " + S8(f.Name) + ": " + S8(f.Old) + " -> " + S8(f.New);
        got.push_back(line);
    }
    EXPECT_EQ(got, (std::vector<std::string>{
                       "geändert 01.01.0010 | Menge: 120,500 -> 130,000 | EP: 4,50 -> 5,00",
                       "neu 01.01.0025",
                       "entfallen 01.01.0020",
                       "geändert 01.01.0035 | OZ: 01.01.0030 -> 01.01.0035",
                       "verschoben 02.01.0030 verschoben",
                       "neu 02.01.0040",
                   }));
    // Added counts 01.01.0025 and 02.01.0040, Removed counts 01.01.0020, and Changed counts
    // 01.01.0010 and 01.01.0035.
    EXPECT_EQ(d.Added, 2);
    EXPECT_EQ(d.Removed, 1);
    EXPECT_EQ(d.Changed, 2);
    EXPECT_EQ(d.Moved, 1);
    // Totals are listed per range, and index 1 is range 01.01, whose total changes with the new
    // quantity and price of 01.01.0010.
    ASSERT_EQ(d.RangeTotals.size(), 4u);
    EXPECT_EQ(d.RangeTotals[1].OZ, u"01.01");
    EXPECT_EQ(*d.RangeTotals[1].Before, before->Items[1]->Children[0]->Total());
    EXPECT_EQ(*d.RangeTotals[1].After, after->Items[1]->Children[0]->Total());
    EXPECT_EQ(d.NetBefore, before->Total());
    EXPECT_EQ(d.NetAfter, after->Total());
    EXPECT_NE(d.NetBefore, d.NetAfter);

    // Two independently built copies of the same LV give no entries at all.
    EXPECT_TRUE(CompareLvs(*before, *MakeSampleDoc(true)).Entries.empty());
}
