// Page breaks of whole reports: headings stay with what follows them, and a
// range running over a page break carries its total ("Übertrag") at the foot
// of the page and at the top of the next.

#include "pdf/GaebPdf.h"

#include "GaebPdfTestDocs.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace reporttest;
using namespace ReportGeometry;

namespace {

std::u16string Num(int N, std::size_t Width)
{
    std::string n = std::to_string(N);
    n.insert(0, Width > n.size() ? Width - n.size() : 0, '0');
    return std::u16string(n.begin(), n.end());
}

// Positions whose long texts fill several pages: range 01 with sub-ranges
// 01.01 and 01.02, range 02, eight positions each. Priced, every position
// total is a different power of two, so a running total names the positions it holds.
std::unique_ptr<TGaebDoc> CarryTender(bool Priced)
{
    auto d = std::make_unique<TGaebDoc>();
    TGaebItem* r1 = AddRange(*d, nullptr, u"01", u"Erdarbeiten");
    TGaebItem* r11 = AddRange(*d, r1, u"01.01", u"Aushub");
    TGaebItem* r12 = AddRange(*d, r1, u"01.02", u"Verf\u00FCllung");
    TGaebItem* r2 = AddRange(*d, nullptr, u"02", u"Beton");
    int k = 0;
    for (TGaebItem* r : {r11, r12, r2}) {
        for (int i = 1; i <= 8; ++i, ++k) {
            TGaebItem* p = AddPos(*d, r, r->OZ + u"." + Num(i * 10, 4), u"Leistung " + Num(k, 2), 1, u"St");
            std::u16string text;
            for (int line = 0; line < 9; ++line)
                text += u"Eine Zeile Langtext, die das Blatt f\u00FCllt, Zeile " + Num(line, 1) + u".\n";
            p->Langtext = PlainTextToParas(text);
            if (Priced) {
                p->HasEP = true;
                p->EP = static_cast<double>(1u << k) / 100;
            }
        }
    }
    return d;
}

double Amount(const std::u16string& Text)
{
    double v = 0;
    if (!Text.empty()) {
        EXPECT_TRUE(ParseGaebNumber(Text, v)) << S8(Text);
    }
    return v;
}

struct TCarryCheck {
    int Carries = 0;        // page breaks that carried a total
    int Breaks = 0;         // page breaks between positions' pages
    int OrphanHeadings = 0; // headings that end their page
};

// Walks the lines the report drew and checks them against a model of their
// own: the ranges whose heading is drawn and whose sum is not, each with the
// totals (and in form mode the total fields) of the items finished in it.
// Every page break while a range is open carries the innermost one's total
// at the foot of the page and at its top; no other page shows one.
TCarryCheck CheckReport(const TReport& R, bool TopLevelCarries)
{
    struct TOpen {
        bool Range = true;
        std::u16string OZ;
        bool Open = true; // the LV's top level carries from its first finished position on
        double Amount = 0;
        std::vector<std::u16string> Fields;
    };
    std::vector<TOpen> open;
    if (TopLevelCarries)
        open.push_back(TOpen{false, u"", false, 0, {}});
    TCarryCheck result;
    const std::vector<TPlacedLine>& j = R.Journal;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const TPlacedLine& p = j[i];
        const TLL& l = p.Line;
        SCOPED_TRACE("line " + std::to_string(i) + " on page " + std::to_string(p.Page + 1));
        const bool headingStart = l.Kind == lkHead && (i == 0 || j[i - 1].Line.Kind != lkHead);
        const std::u16string text = LineText(l);
        if (headingStart && l.OZ.empty() && text == u"Zusammenstellung")
            open.clear(); // the summary starts after the items, on a page of its own
        const bool pageStart = i > 0 && p.Page != j[i - 1].Page;
        const bool carrying = !open.empty() && open.back().Open;
        if (pageStart) {
            ++result.Breaks;
            const TLL& foot = j[i - 1].Line;
            EXPECT_EQ(foot.Kind == lkCarry, carrying);
            EXPECT_EQ(l.Kind == lkCarry, carrying);
            if (carrying && foot.Kind == lkCarry && l.Kind == lkCarry) {
                ++result.Carries;
                const TOpen& o = open.back();
                const std::u16string label = o.Range ? u"\u00DCbertrag " + o.OZ + u" " : u"\u00DCbertrag";
                EXPECT_EQ(S8(foot.Lbl.substr(0, label.size())), S8(label));
                EXPECT_EQ(foot.Lbl, l.Lbl);
                EXPECT_FLOAT_EQ(j[i - 1].Y, ContentLimit - CarryHeight);
                EXPECT_FLOAT_EQ(p.Y, ContentTop);
                if (R.Prices) {
                    EXPECT_EQ(S8(foot.GP), S8(FormatMoney(o.Amount)));
                    EXPECT_EQ(l.GP, foot.GP);
                } else {
                    EXPECT_TRUE(foot.GP.empty() && l.GP.empty() && foot.Blank && l.Blank);
                }
                if (R.FormMode) {
                    const std::u16string n = foot.FieldGP.substr(foot.FieldGP.find(u'_') + 1);
                    EXPECT_EQ(S8(foot.FieldGP), "Uebertrag_" + S8(n));
                    EXPECT_EQ(S8(foot.CalcGP), S8(SumScript(o.Fields)));
                    EXPECT_EQ(S8(l.FieldGP), "Vortrag_" + S8(n));
                    EXPECT_EQ(S8(l.CalcGP), S8(SumScript({foot.FieldGP})));
                } else {
                    EXPECT_TRUE(foot.FieldGP.empty() && l.FieldGP.empty());
                }
            }
        }
        if (l.Kind == lkCarry) {
            EXPECT_TRUE(pageStart || (i + 1 < j.size() && j[i + 1].Page != p.Page)) << "an Übertrag mid-page";
            if (pageStart && i + 1 < j.size()) {
                // Content goes on below it; space that would open the page is dropped.
                EXPECT_FLOAT_EQ(j[i + 1].Y, ContentTop + CarryHeight + CarryTopGap);
                EXPECT_NE(j[i + 1].Line.Kind, lkGap);
            }
            continue;
        }
        if (carrying) {
            EXPECT_LE(p.Y + l.H, ContentLimit - CarryHeight + 0.01f) << "into the room of the Übertrag";
        }

        if (headingStart) {
            // The first line after the heading's lines and spacing is on its page.
            std::size_t k = i + 1;
            while (k < j.size() && (j[k].Line.Kind == lkHead || j[k].Line.Kind == lkGap || j[k].Line.Kind == lkCarry))
                ++k;
            if (k < j.size() && j[k].Page != p.Page)
                ++result.OrphanHeadings;
            const bool ownHeading = l.OZ.empty() && (text == u"Zusammenstellung" || text == u"Vorbemerkungen");
            if (!ownHeading)
                open.push_back(TOpen{true, l.OZ, true, 0, {}});
        } else if (l.Kind == lkQty && !open.empty()) {
            open.back().Open = true;
            if (!l.NoGP) // "nur EP": counts in no total
                open.back().Amount += Amount(l.GP);
            if (!l.FieldGP.empty())
                open.back().Fields.push_back(l.FieldGP);
        } else if (l.Kind == lkSum && l.Lbl.starts_with(u"Summe ") && !open.empty()) {
            open.pop_back();
            if (!open.empty()) {
                open.back().Amount += Amount(l.GP);
                if (!l.FieldGP.empty())
                    open.back().Fields.push_back(l.FieldGP);
            }
        }
    }
    return result;
}

struct TMode {
    const char* Name;
    bool Priced;
    bool Formular;
};

TEST(ReportCarry, RangesCarryTheirTotalOverEveryPageBreak)
{
    const std::vector<TMode> modes = {{"priced", true, true}, {"form", false, true}, {"blank", false, false}};
    for (const TMode& m : modes) {
        SCOPED_TRACE(m.Name);
        auto d = CarryTender(m.Priced);
        TReport r(*d, u"", m.Formular, reporttest::ReportStamp);
        r.KeepJournal = true;
        r.Layout();
        ASSERT_GE(r.Pdf->PageCount(), 6);
        const TCarryCheck c = CheckReport(r, false);
        EXPECT_EQ(c.OrphanHeadings, 0);
        EXPECT_GE(c.Carries, 4);
    }
}

TEST(ReportCarry, FirstBreakOfThePricedTender)
{
    auto d = CarryTender(true);
    TReport r(*d, u"", true, reporttest::ReportStamp);
    r.KeepJournal = true;
    r.Layout();
    // Below the cover, the first page holds three positions of 01.01 (totals
    // 1 + 2 + 4 cents); the fourth, which does not fit above the foot's room, opens page 2.
    std::vector<const TPlacedLine*> carries;
    for (const TPlacedLine& l : r.Journal)
        if (l.Line.Kind == lkCarry)
            carries.push_back(&l);
    ASSERT_GE(carries.size(), 2u);
    EXPECT_EQ(carries[0]->Page, 0);
    EXPECT_EQ(S8(carries[0]->Line.Lbl), "\u00DCbertrag 01.01 Aushub");
    EXPECT_EQ(S8(carries[0]->Line.GP), "0,07");
    EXPECT_EQ(carries[1]->Page, 1);
    EXPECT_EQ(S8(carries[1]->Line.GP), "0,07");
    const std::string content = r.Pdf->Page(0).Content;
    EXPECT_NE(content.find("(\\334bertrag 01.01 Aushub) Tj"), std::string::npos);
    EXPECT_NE(content.find("(0,07) Tj"), std::string::npos);
}

TEST(ReportCarry, SpaceThatWouldOpenAPageBelowTheUebertragIsDropped)
{
    // Heading and 58 short-text lines (one 56-letter word each) end 2.29
    // points above the foot's room: the 3 points before the long text would
    // open page 2, below its "Übertrag".
    TGaebDoc d;
    TGaebItem* range = AddRange(d, nullptr, u"01", u"Erdarbeiten");
    std::u16string kurz;
    for (int i = 0; i < 58; ++i)
        kurz += (i ? u" " : u"") + std::u16string(56, u'm');
    TGaebItem* p = AddPos(d, range, u"01.0010", kurz, 1, u"St");
    std::u16string lang;
    for (int i = 0; i < 70; ++i)
        lang += u"Langtext\n";
    p->Langtext = PlainTextToParas(lang);
    TReport r(d, u"", false, reporttest::ReportStamp);
    r.KeepJournal = true;
    r.NewPage();
    r.DrawItems(d.Items, 0);
    std::vector<const TPlacedLine*> page2;
    for (const TPlacedLine& l : r.Journal)
        if (l.Page == 1)
            page2.push_back(&l);
    ASSERT_GE(page2.size(), 2u);
    EXPECT_EQ(page2[0]->Line.Kind, lkCarry);
    EXPECT_EQ(page2[1]->Line.Kind, lkText);
    EXPECT_EQ(S8(LineText(page2[1]->Line)), "Langtext");
    EXPECT_FLOAT_EQ(page2[1]->Y, ContentTop + CarryHeight + CarryTopGap);
    const TPlacedLine& last = *(page2[0] - 2); // before the foot's Übertrag
    EXPECT_EQ(last.Page, 0);
    EXPECT_NEAR(last.Y + last.Line.H, ContentLimit - CarryHeight - 2.29f, 0.01);
}

TEST(ReportCarry, AnLvWithoutRangesCarriesItsOwnTotal)
{
    auto d = std::make_unique<TGaebDoc>();
    for (int i = 1; i <= 30; ++i) {
        TGaebItem* p = AddPos(*d, nullptr, Num(i * 10, 4), u"Leistung", 2, u"m");
        p->Langtext = PlainTextToParas(u"Zeile 1\nZeile 2\nZeile 3\nZeile 4\nZeile 5\nZeile 6\nZeile 7");
        p->HasEP = true;
        p->EP = i;
    }
    TReport r(*d, u"", true, reporttest::ReportStamp);
    r.KeepJournal = true;
    r.Layout();
    const TCarryCheck c = CheckReport(r, true);
    EXPECT_GE(c.Carries, 2);
    // Every break carries, but the one to the summary page.
    EXPECT_EQ(c.Carries, c.Breaks - 1);
}

TEST(ReportCarry, CorpusReportsHaveNoOrphanHeadingAndCarryEveryBreak)
{
    if (!SharedAvailable("gaeb-corpus"))
        GTEST_SKIP() << "no GAEB corpus";
    const std::vector<std::string> files = FilesWithExtensions(SharedPath("gaeb-corpus"),
        {"p81", "p82", "p83", "p84", "p85", "p86", "x81", "x82", "x83", "x84", "x85", "x86"});
    ASSERT_FALSE(files.empty());
    int carries = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::unique_ptr<TGaebDoc> d;
        try {
            d = LoadGaebFile(file);
        } catch (const std::exception&) {
            continue; // refused files are the readers' tests
        }
        bool anyRange = false, anyPosition = false;
        for (const auto& item : d->Items) {
            anyRange = anyRange || item->Kind == gkBereich;
            anyPosition = anyPosition || item->Kind == gkPosition;
        }
        TReport r(*d, u"", true, reporttest::ReportStamp);
        r.KeepJournal = true;
        r.Layout();
        const TCarryCheck c = CheckReport(r, anyPosition && !anyRange);
        EXPECT_EQ(c.OrphanHeadings, 0);
        carries += c.Carries;
    }
    EXPECT_GT(carries, 0);
}

} // namespace
