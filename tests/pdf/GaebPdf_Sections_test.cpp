/*
 * Tests how the report turns document content into lines: number and unit formatting, cover rows,
 * position and remark blocks, form field naming with their calculation scripts, and the closing
 * summary with VAT. Each test builds a small TGaebDoc, makes a TReport, and checks the lines
 * returned by one builder (CoverRows, PositionLines, RemarkLines, SummaryLines, RangeSumLine). Two
 * tests instead run the full Layout with the journal on and check what was placed. The script
 * tests compare whole JavaScript texts that PDF form fields use to compute totals.
 */
#include "pdf/GaebPdf.h"

#include "GaebPdfTestDocs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace reporttest;

namespace {

// Plain UTF-8 text of each line, with empty strings for gaps and image lines.
std::vector<std::string> Texts(const TLines& Lines)
{
    std::vector<std::string> t;
    for (const TLL& l : Lines)
        t.push_back(S8(LineText(l)));
    return t;
}

TEST(ReportFormats, MoneyQuantityAndUnit)
{
    // Money uses German notation: a dot between thousands, a comma before exactly two decimals,
    // rounded to cents.
    EXPECT_EQ(S8(FormatMoney(1234.5)), "1.234,50");
    EXPECT_EQ(S8(FormatMoney(-0.5)), "-0,50");
    EXPECT_EQ(S8(FormatMoney(1234567.891)), "1.234.567,89");
    EXPECT_EQ(S8(FormatQty(12.5)), "12,500");
    // Only the exact units m2 and m3, in either case, become superscript; any other unit text
    // stays as it is.
    EXPECT_EQ(S8(UnitText(u"M2")), "m\u00B2");
    EXPECT_EQ(S8(UnitText(u"m3")), "m\u00B3");
    EXPECT_EQ(S8(UnitText(u"m2x")), "m2x");
}

TEST(ReportCover, RowsWithCaptionsAndLineBreaks)
{
    TGaebDoc d;
    d.PrjBez = u"Neubau";
    d.LVName = u"7";
    d.AGAdresse = {u"Gemeinde Talheim", u"Hauptstra\u00DFe 1", u"74388 Talheim"};
    d.VergNr = u"A\n\nB";
    d.DP = u"83";
    d.SourceFormat = u"GAEB 2000";
    TReport r(d, u"tender.P83", false, reporttest::ReportStamp);
    // Each cover row puts its caption on the first line, its value lines at x 160, and a 4-point
    // gap after them. Empty fields still give a row.
    TLines rows = r.CoverRows();
    // label per first line, value lines at x 160, a 4-point gap after each row
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Projekt", "Neubau"}, {"", ""},
        {"Leistungsverzeichnis", "7 \u2013 "}, {"", ""},
        {"Auftraggeber", "Gemeinde Talheim"}, {"", "Hauptstra\u00DFe 1"}, {"", "74388 Talheim"}, {"", ""},
        {"Vergabenummer", "A"}, {"", ""}, {"", "B"}, {"", ""},
        {"Datenformat", "GAEB 2000, DA 83 \u2013 Angebotsaufforderung"}, {"", ""},
        {"Quelldatei", "tender.P83"}, {"", ""},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(S8(rows[i].Lbl), expected[i].first);
        EXPECT_EQ(S8(LineText(rows[i])), expected[i].second);
        if (!rows[i].Segs.empty()) {
            EXPECT_FLOAT_EQ(rows[i].Segs[0].X, 160);
        }
    }
    // Gaps close the rows; the empty piece between two line feeds is a text line.
    EXPECT_EQ(rows[1].Kind, lkGap);
    EXPECT_FLOAT_EQ(rows[1].H, 4);
    EXPECT_EQ(rows[9].Kind, lkText);
    EXPECT_FLOAT_EQ(rows[9].H, 1.28f * 9.5f);
}

TEST(ReportPosition, TextsQuantityAndLabels)
{
    TGaebDoc d;
    TGaebItem* p = AddPos(d, nullptr, u"01.0010", u"Oberboden abtragen", 2, u"M2");
    p->Langtext = PlainTextToParas(u"OBERBODEN ABTRAGEN \nund seitlich lagern.");
    p->Bedarf = u"Bedarfsposition ohne GB";
    p->PosLabel = u"Wahlposition (Gruppe 2)";
    TReport r(d, u"", false, reporttest::ReportStamp);
    // The first long-text paragraph equals the short text apart from case and the trailing blank,
    // so it is not printed twice.
    TLines lines = r.PositionLines(*p);
    // short text in bold with the OZ, repeated first paragraph dropped, gap, long text, quantity line
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"Oberboden abtragen", "", "und seitlich lagern.", ""}));
    EXPECT_EQ(S8(lines[0].OZ), "01.0010");
    EXPECT_TRUE(lines[0].Segs[0].Style.Has(rsBold));
    EXPECT_EQ(lines[1].Kind, lkGap);
    EXPECT_FLOAT_EQ(lines[1].H, 3);
    const TLL& q = lines[3];
    EXPECT_EQ(q.Kind, lkQty);
    EXPECT_FLOAT_EQ(q.H, 19.52f);
    EXPECT_TRUE(q.OZ.empty());
    // Quantities show three decimals; the labels are joined with a comma.
    EXPECT_EQ(S8(q.Menge), "2,000");
    EXPECT_EQ(S8(q.ME), "m\u00B2");
    EXPECT_EQ(S8(q.Lbl), "Bedarfsposition ohne GB, Wahlposition (Gruppe 2)");
    EXPECT_TRUE(q.EP.empty());
    EXPECT_TRUE(q.GP.empty());
    // Without a unit price, both price columns stay empty and the line is marked Blank for
    // handwriting.
    EXPECT_TRUE(q.Blank);
    EXPECT_TRUE(q.FieldEP.empty());
}

TEST(ReportPosition, WithoutTextTheQuantityLineCarriesTheOZ)
{
    TGaebDoc d;
    TGaebItem* p = AddPos(d, nullptr, u"01.0020", u"", 1, u"St");
    p->HasEP = true;
    p->EP = 12.345;
    p->Menge = 3;
    TReport r(d, u"", false, reporttest::ReportStamp);
    TLines lines = r.PositionLines(*p);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(S8(lines[0].OZ), "01.0020");
    // A fraction of a cent is printed, as the total beside it is computed from it.
    EXPECT_EQ(S8(lines[0].EP), "12,345");
    // 12.345 × 3 = 37.035, rounded to 37,04. An even-cent price such as 1234.5 prints with two
    // decimals.
    EXPECT_EQ(S8(lines[0].GP), "37,04");
    EXPECT_FALSE(lines[0].Blank);
    p->EP = 1234.5;
    EXPECT_EQ(S8(r.PositionLines(*p)[0].EP), "1.234,50");
}

TEST(ReportPosition, PictureFirstInLongTextIsNeverTakenForTheShortText)
{
    TGaebDoc d;
    // The short text is only a blank, and the long text starts with a picture. The picture must
    // not be compared with the short text or dropped.
    TGaebItem* p = AddPos(d, nullptr, u"01.0030", u" ", 1, u"St");
    p->Langtext = {ImagePara(MakeGrayPng(4, 4))};
    TReport r(d, u"", false, reporttest::ReportStamp);
    TLines lines = r.PositionLines(*p);
    ASSERT_EQ(lines.size(), 4u); // blank short text, gap, picture, quantity
    EXPECT_EQ(lines[2].Kind, lkImage);
}

TEST(ReportRemark, NoOrdinalNumberAndNoRepetitionTest)
{
    TGaebDoc d;
    TGaebItem* h = AddTo(d, nullptr, gkHinweis);
    h->Kurztext = u"Hinweis";
    h->Langtext = PlainTextToParas(u"Hinweis\nText");
    TReport r(d, u"", false, reporttest::ReportStamp);
    // Remarks carry no OZ, and their first long-text paragraph is kept even when it equals the
    // short text.
    TLines lines = r.RemarkLines(*h);
    EXPECT_EQ(Texts(lines), (std::vector<std::string>{"Hinweis", "Hinweis", "Text"}));
    for (const TLL& l : lines)
        EXPECT_TRUE(l.OZ.empty());
}

TEST(ReportFormFields, NamesFollowDrawingAndPostOrder)
{
    auto d = SampleTender();
    TReport r(*d, u"", true, reporttest::ReportStamp);
    ASSERT_TRUE(r.FormMode);
    r.KeepJournal = true;
    r.Layout();
    std::vector<std::string> fields;
    // Field names from the EP, rate and GP slots of every placed line, in placement order.
    for (const TPlacedLine& p : r.Journal) {
        for (const std::u16string* n : {&p.Line.FieldEP, &p.Line.FieldRate, &p.Line.FieldGP})
            if (!n->empty())
                fields.push_back(S8(*n));
    }
    const std::vector<std::string> expected = {"EP_1", "GP_1", "EP_2", "GP_2", "Summe_1", "EP_3", "GP_3", "EP_4",
        "Summe_2", "Summe_3", "EP_5", "GP_5", "EP_6", "GP_6", "Summe_4", "Z_Summe_3", "Z_Summe_1", "Z_Summe_2",
        "Z_Summe_4", "Netto", "USt_Satz", "USt", "Brutto"};
    EXPECT_EQ(fields, expected);

    auto calcOf = [&](const std::string& name) {
        for (const TPlacedLine& p : r.Journal)
            if (S8(p.Line.FieldGP) == name)
                return p.Line.CalcGP;
        return std::u16string(u"<none>");
    };
    EXPECT_EQ(calcOf("GP_1"), PositionScript(u"EP_1", 120.5));
    EXPECT_EQ(calcOf("GP_6"), u""); // no quantity: typed in, no script
    EXPECT_EQ(calcOf("Summe_1"), SumScript({u"GP_1", u"GP_2"}));
    // Summe_2 sums only GP_3, because the position that is excluded from sums adds nothing to
    // them.
    EXPECT_EQ(calcOf("Summe_2"), SumScript({u"GP_3"})); // the excluded position takes part in no sum
    EXPECT_EQ(calcOf("Summe_3"), SumScript({u"Summe_1", u"Summe_2"}));
    EXPECT_EQ(calcOf("Z_Summe_3"), SumScript({u"Summe_3"}));
    EXPECT_EQ(calcOf("Netto"), SumScript({u"Summe_3", u"Summe_4"}));
    EXPECT_EQ(calcOf("USt"), VatScript());
    EXPECT_EQ(calcOf("Brutto"), GrossScript());
    for (const TPlacedLine& p : r.Journal) {
        if (S8(p.Line.FieldEP) == "EP_4") {
            // The line for EP_4 has no GP field, so no total is shown for it.
            EXPECT_TRUE(p.Line.NoGP && p.Line.FieldGP.empty());
        }
    }
}

TEST(ReportSummary, PricedEndsWithVatAndGrossAtTheGivenRate)
{
    TGaebDoc d;
    TGaebItem* r1 = AddRange(d, nullptr, u"01", u"Erdarbeiten");
    TGaebItem* r11 = AddRange(d, r1, u"01.01", u"Aushub");
    TGaebItem* p = AddPos(d, r11, u"01.01.0010", u"Boden", 10, u"m3");
    p->HasEP = true;
    p->EP = 123.456;
    // Net 1.234,56 (the position total is rounded to cents).
    struct TCase {
        double Rate;
        const char* Label;
        const char* Vat;
        const char* Gross;
    };
    // Net is 10 × 123.456 = 1234.56. At 19 %, VAT is 234.5664, rounded to 234,57, and gross is
    // 1.469,13. At 7.5 %, VAT is 92.592, giving 92,59 and 1.327,15. At 0 %, gross equals net.
    const std::vector<TCase> cases = {
        {19, "zzgl. USt 19 %", "234,57", "1.469,13"},   // 234,5664 rounds up
        {7.5, "zzgl. USt 7,5 %", "92,59", "1.327,15"},  // 92,592
        {0, "zzgl. USt 0 %", "0,00", "1.234,56"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TReport r(d, u"", true, reporttest::ReportStamp);
        r.UStSatz = c.Rate;
        // Form fields were asked for, but this priced document is laid out without them.
        EXPECT_FALSE(r.FormMode);
        TLines lines = r.SummaryLines();
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0].Kind, lkRow);
        EXPECT_TRUE(lines[0].Bold);
        EXPECT_FLOAT_EQ(lines[0].Indent, 0);
        EXPECT_EQ(S8(lines[0].GP), "1.234,56");
        EXPECT_FALSE(lines[1].Bold);
        EXPECT_FLOAT_EQ(lines[1].Indent, 12);
        EXPECT_EQ(lines[2].Kind, lkGap);
        EXPECT_EQ(lines[3].Kind, lkTotal);
        EXPECT_EQ(S8(lines[3].Lbl), "Gesamtsumme netto");
        EXPECT_EQ(S8(lines[3].GP), "1.234,56");
        EXPECT_EQ(lines[4].Kind, lkSum);
        EXPECT_EQ(S8(lines[4].Lbl), c.Label);
        EXPECT_EQ(S8(lines[4].GP), c.Vat);
        EXPECT_EQ(lines[5].Kind, lkTotal);
        EXPECT_EQ(S8(lines[5].Lbl), "Gesamtsumme brutto");
        EXPECT_EQ(S8(lines[5].GP), c.Gross);
        // Only the gross total is underlined twice; no line has a field.
        EXPECT_TRUE(lines[3].Plain);
        EXPECT_FALSE(lines[5].Plain);
        for (const TLL& l : lines)
            EXPECT_TRUE(l.FieldGP.empty() && l.FieldRate.empty() && !l.Blank);
    }
}

TEST(ReportSummary, UnpricedWithoutFormLeavesRoomForHandwriting)
{
    TGaebDoc d;
    AddPos(d, nullptr, u"0010", u"Boden", 10, u"m3");
    TReport r(d, u"", false, reporttest::ReportStamp);
    TLines lines = r.SummaryLines();
    // Only the gap, the blank net line, the VAT line with a space for the rate, and the gross
    // line; there are no range rows.
    ASSERT_EQ(lines.size(), 4u); // no ranges: no rows
    EXPECT_EQ(lines[0].Kind, lkGap);
    EXPECT_TRUE(lines[1].Blank);
    EXPECT_EQ(S8(lines[2].Lbl), "zzgl. Umsatzsteuer  ______ %");
    EXPECT_TRUE(lines[2].FieldRate.empty());
    EXPECT_EQ(S8(lines[3].Lbl), "Gesamtsumme brutto");
}

TEST(ReportSummary, RangeSumLabelIsShortened)
{
    TGaebDoc d;
    TGaebItem* r1 = AddRange(d, nullptr, u"01", std::u16string(120, u'W'));
    TReport r(d, u"", false, reporttest::ReportStamp);
    TLL sum = r.RangeSumLine(*r1);
    EXPECT_EQ(sum.Kind, lkSum);
    EXPECT_EQ(sum.Lbl.substr(0, 9), u"Summe 01 ");
    EXPECT_EQ(sum.Lbl.back(), u'\u2026');
    // The 120-character title is cut and ends with an ellipsis, so the bold label at size 9 is at
    // most 355 points wide.
    EXPECT_LE(TPdfDocument::TextWidth(sum.Lbl, pfBold, 9), 355);
    EXPECT_TRUE(sum.Blank);
}

TEST(ReportLayout, EmptyDocumentHasCoverAndSummaryPage)
{
    TGaebDoc d;
    TReport r(d, u"", true, reporttest::ReportStamp);
    r.KeepJournal = true;
    // With no items there is only the cover page and the summary page; the gross total is the last
    // line placed.
    r.Layout();
    EXPECT_EQ(r.Pdf->PageCount(), 2);
    ASSERT_FALSE(r.Journal.empty());
    EXPECT_EQ(r.Journal.back().Page, 1);
    EXPECT_EQ(S8(r.Journal.back().Line.Lbl), "Gesamtsumme brutto");
}

TEST(ReportScripts, ExactTexts)
{
    // Shared prelude of every script: n reads a field as a number, or null when it is missing or
    // empty. A text value containing a comma loses its dots and has the comma made a decimal
    // point, so "1.234,5" reads as 1234.5.
    const std::u16string p =
        u"var d=this;function n(x){var f=d.getField(x);if(f==null)return null;var v=f.value;if(v===\"\"||v===null)"
        u"return null;if(typeof v!=\"number\"){v=String(v);if(v.indexOf(\",\")>=0)v=v.replace(/\\./g,\"\")"
        u".replace(\",\",\".\");v=parseFloat(v);if(isNaN(v))return null;}return v;}";
    EXPECT_EQ(SumScript({u"GP_1", u"Summe_2"}),
        p + u"var s=0,a=false,f=[\"GP_1\",\"Summe_2\"];for(var i=0;i<f.length;i++){var v=n(f[i]);"
            u"if(v!==null){s+=v;a=true;}}event.value=a?Math.round(s*100)/100:\"\";");
    EXPECT_EQ(SumScript({}), p + u"var s=0,a=false,f=[];for(var i=0;i<f.length;i++){var v=n(f[i]);"
                                 u"if(v!==null){s+=v;a=true;}}event.value=a?Math.round(s*100)/100:\"\";");
    EXPECT_EQ(PositionScript(u"EP_7", 12.5),
        p + u"var e=n(\"EP_7\");event.value=(e===null)?\"\":Math.round(e*12.5*100)/100;");
    // Rate in percent: net × rate / 100, rounded to cents; empty if either value is missing.
    EXPECT_EQ(VatScript(), p + u"var b=n(\"Netto\"),p=n(\"USt_Satz\");event.value=(b===null||p===null)?\"\":"
                               u"Math.round(b*p)/100;");
    // A missing VAT counts as 0, so gross then equals net.
    EXPECT_EQ(GrossScript(), p + u"var b=n(\"Netto\"),u=n(\"USt\");event.value=(b===null)?\"\":"
                                 u"Math.round((b+(u===null?0:u))*100)/100;");
    // Script numbers use a decimal point, at most six decimals and no trailing zeros; 0.0000001
    // rounds to 0.
    EXPECT_EQ(S8(ScriptNumber(1000)), "1000");
    EXPECT_EQ(S8(ScriptNumber(-2.25)), "-2.25");
    EXPECT_EQ(S8(ScriptNumber(0.1234567)), "0.123457");
    EXPECT_EQ(S8(ScriptNumber(0.0000001)), "0");
}

} // namespace
