/*
 * Tests the model's rich-text builder, its plain-text conversions, item and document totals,
 * number parsing and phase names. TRichBuilder is fed through AddText, AddTextWith, AddImage and
 * EndPara and judged by what Build returns: merged runs, image paragraphs that split text, blank
 * paragraphs dropped at the edges, and a sink mode that passes paragraphs on instead of keeping
 * them. The other tests compare free functions and TGaebItem/TGaebDoc results on small inputs.
 */
#include "model/GaebModel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One paragraph holding S as a single run with no style.
TRichPara TextPara(std::u16string_view S)
{
    TRichPara p;
    p.Runs.push_back(MakeRun(S, {}));
    return p;
}

// Empty text after an image adds nothing, so the following EndPara is absorbed by the image and
// only the image paragraph remains.
TEST(RichBuilder, EmptyTextKeepsAfterPictureState)
{
    TRichBuilder b;
    b.AddImage(ikPng, "png", 10, 20);
    b.AddText(u"", {rsBold});
    b.EndPara();
    TRichText r = b.Build();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].IsImage());
    EXPECT_EQ(r[0].Image->W, 10);
}

// The first EndPara is absorbed by the image and the second yields an empty inner paragraph,
// followed by "x": three entries.
TEST(RichBuilder, OnlyFirstParagraphEndAfterPictureIsAbsorbed)
{
    TRichBuilder b;
    b.AddImage(ikJpeg, "jpg", 0, 0);
    b.EndPara();
    b.EndPara();
    b.AddText(u"x", {});
    TRichText r = b.Build();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].IsImage());
    EXPECT_TRUE(r[1].Runs.empty());
    EXPECT_EQ(r[2].PlainText(), u"x");
}

// Runs of equal style merge ("a" and "b" into "ab"); a change of style starts a new run.
TEST(RichBuilder, MergesRunsOfSameStyle)
{
    TRichBuilder b;
    b.AddText(u"a", {rsBold});
    b.AddText(u"b", {rsBold});
    b.AddText(u"c", {});
    TRichText r = b.Build();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].Runs.size(), 2u);
    EXPECT_EQ(r[0].Runs[0], (TRun{u"ab", {rsBold}}));
    EXPECT_EQ(r[0].Runs[1], (TRun{u"c", {}}));
}

// Text written straight into the builder: an append of nothing under another
// style starts no run, so the next text of the last run's style still joins it;
// every run comes out at its exact length.
TEST(RichBuilder, AddTextWithJoinsLikeAddText)
{
    // Trace: "a" bold; the empty append under no style starts no run; "b" and "c" bold join to
    // "abc"; the 100 x under no style form the second run.
    TRichBuilder b;
    b.AddTextWith({rsBold}, [](std::u16string& Run) { Run += u"a"; });
    b.AddTextWith({}, [](std::u16string&) {});
    b.AddText(u"b", {rsBold});
    b.AddTextWith({rsBold}, [](std::u16string& Run) { Run += u"c"; });
    b.AddTextWith({}, [](std::u16string& Run) { Run += std::u16string(100, u'x'); });
    TRichText r = b.Build();
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].Runs.size(), 2u);
    EXPECT_EQ(r[0].Runs[0], (TRun{u"abc", {rsBold}}));
    EXPECT_EQ(r[0].Runs[1], (TRun{std::u16string(100, u'x'), {}}));
    // Capacity equals length, so the run holds no spare allocation.
    EXPECT_EQ(r[0].Runs[1].Text.capacity(), 100u);
}

// Plain text read straight into one line gives the line of its paragraphs.
TEST(PlainTextToLine, SameLineAsTheParagraphsGive)
{
    // The inputs cover empty text, CR, LF and CRLF endings, tabs, runs of blanks, a no-break space
    // and non-ASCII letters.
    for (const char16_t* text : {u"", u"a", u"  a  \r\n\r\n\tb\t c  \n", u"\r\r\nx\ry\n\n", u"a\tb  c\r\n   \r\n d",
                                 u"\u00e4\u00a0 \u00df\n \n"}) {
        SCOPED_TRACE(S8(text));
        // PlainTextToLine must match the two-step route through paragraphs.
        EXPECT_EQ(PlainTextToLine(text), ParasToPlain(PlainTextToParas(text)));
    }
}

// An image ends the open text paragraph, and text after it starts a new one.
TEST(RichBuilder, PictureSplitsText)
{
    TRichBuilder b;
    b.AddText(u"a", {});
    b.AddImage(ikPng, "p", 0, 0);
    b.AddText(u"b", {});
    TRichText r = b.Build();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].PlainText(), u"a");
    EXPECT_TRUE(r[1].IsImage());
    EXPECT_EQ(r[2].PlainText(), u"b");
}

TEST(RichBuilder, BlankParagraphsDroppedAtEdgesOnly)
{
    TRichBuilder blank;
    blank.EndPara();
    blank.AddText(u" \t", {});
    blank.EndPara();
    // Blank-only paragraphs at both edges are dropped, so nothing is left.
    EXPECT_TRUE(blank.Build().empty());

    TRichBuilder b;
    b.AddText(u" ", {});
    b.EndPara();
    b.AddText(u"a", {});
    b.EndPara();
    b.AddText(u" \t", {});
    b.EndPara();
    b.AddText(u"b", {});
    b.EndPara();
    b.EndPara();
    // The leading " " and the trailing empty paragraph are dropped, while the inner " \t" stays,
    // leaving "a", " \t", "b".
    TRichText r = b.Build();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].PlainText(), u" \t");
}

// A builder with a sink hands on exactly the paragraphs Build would give, in
// order, and keeps none.
TEST(RichBuilder, SinkGetsWhatBuildGives)
{
    using TFeed = std::function<void(TRichBuilder&)>;
    const auto text = [](TRichBuilder& b, const char16_t* S) {
        b.AddText(S, {});
        b.EndPara();
    };
    // The feeds cover nothing, blanks only, inner blanks, an image between empty paragraphs, and
    // mixed styles around an image.
    const TFeed feeds[] = {
        [](TRichBuilder&) {},
        [&](TRichBuilder& b) { text(b, u" "); text(b, u"\t"); },
        [&](TRichBuilder& b) { text(b, u" "); text(b, u"a"); text(b, u" \t"); b.EndPara(); text(b, u"b"); b.EndPara(); },
        [&](TRichBuilder& b) { b.EndPara(); b.AddImage(ikPng, "png", 1, 2); b.EndPara(); text(b, u" "); },
        [&](TRichBuilder& b) { text(b, u"a"); b.AddText(u"b", {rsBold}); b.AddImage(ikJpeg, "jpg", 0, 0); text(b, u"c"); },
    };
    for (const TFeed& feed : feeds) {
        TRichBuilder collecting;
        feed(collecting);
        TRichText sunk;
        // The sink receives each paragraph by rvalue; afterwards Build on this builder must be
        // empty.
        TRichBuilder sinking([&sunk](TRichPara&& p) { sunk.push_back(std::move(p)); });
        feed(sinking);
        EXPECT_TRUE(sinking.Build().empty());
        // The sunk paragraphs must equal, in order, what a collecting builder returns for the same
        // calls, including which edge blanks are dropped.
        EXPECT_EQ(sunk, collecting.Build());
    }
}

TEST(PosTotal, RoundsHalvesAwayFromZeroByDivision)
{
    struct Case { double ep, menge, expected; };
    // 12.345 × 3 = 37.035 rounds to 37.04, and ±0.125 goes away from zero to ±0.13, yet 1.005
    // gives 1.00; 19.99 × 1000 stays exact.
    for (Case c : {Case{12.345, 3, 37.04}, Case{0.125, 1, 0.13}, Case{1.005, 1, 1.00}, Case{-0.125, 1, -0.13},
                   Case{19.99, 1000, 19990}}) {
        SCOPED_TRACE(c.ep);
        TGaebItem i(gkPosition);
        i.EP = c.ep;
        i.HasEP = true;
        i.Menge = c.menge;
        i.HasMenge = true;
        double v = 0;
        EXPECT_TRUE(i.PosTotal(v));
        EXPECT_DOUBLE_EQ(v, c.expected);
    }
}

// Without a quantity, PosTotal returns false and zeroes v (which was 1). Once GP is set, it
// returns true with GP unrounded, 123.456.
TEST(PosTotal, FallsBackToGivenTotalPrice)
{
    TGaebItem i(gkPosition);
    i.EP = 5;
    i.HasEP = true;
    double v = 1;
    EXPECT_FALSE(i.PosTotal(v));
    EXPECT_EQ(v, 0);
    i.GP = 123.456;
    i.HasGP = true;
    EXPECT_TRUE(i.PosTotal(v));
    EXPECT_EQ(v, 123.456);
}

// Tree: a range holding a position with GP 10, an excluded position with EP 7, a remark and an
// empty sub-range.
TEST(Totals, ExcludedAndRemarksDoNotCount)
{
    TGaebDoc doc;
    doc.Items.push_back(std::make_unique<TGaebItem>(gkBereich));
    TGaebItem* range = doc.Items[0].get();
    TGaebItem* a = range->AddChild(gkPosition);
    a->GP = 10;
    a->HasGP = true;
    TGaebItem* alt = range->AddChild(gkPosition);
    alt->EP = 7;
    alt->HasEP = true;
    alt->Excluded = true;
    range->AddChild(gkHinweis);
    TGaebItem* empty = range->AddChild(gkBereich);
    EXPECT_EQ(a->Depth(), 1);
    EXPECT_EQ(alt->Parent, range);
    EXPECT_EQ(empty->Total(), 0);
    // Only the non-excluded priced position counts, giving 10.
    EXPECT_EQ(doc.Total(), 10);
    a->HasGP = false;
    EXPECT_TRUE(doc.HasPrices()); // an excluded position with a unit price still counts as priced
    alt->HasEP = false;
    EXPECT_FALSE(doc.HasPrices());
}

TEST(ParasToPlain, FoldsBlanksAndTabs)
{
    // The tab becomes a blank, the empty paragraph adds no extra blank, and edge blanks are
    // trimmed: "A B C".
    TRichText paras{TextPara(u"A\tB"), TRichPara(), TextPara(u"  C  ")};
    EXPECT_EQ(ParasToPlain(paras), u"A B C");
}

TEST(AppendParas, SeparatesWithEmptyParagraph)
{
    TRichText dest;
    // Appending nothing adds no separator. The second non-empty append puts an empty paragraph
    // between, so dest has three entries.
    AppendParas(dest, {});
    EXPECT_TRUE(dest.empty());
    AppendParas(dest, {TextPara(u"a")});
    AppendParas(dest, {TextPara(u"b")});
    ASSERT_EQ(dest.size(), 3u);
    EXPECT_TRUE(dest[1].Runs.empty());
}

TEST(PlainTextToParas, SplitsLinesKeepsInnerEmptyLines)
{
    // The leading break is dropped, "  eins  " loses only its trailing blanks, "\r\r" leaves an
    // empty inner paragraph, CRLF counts as one break, and the final empty line is dropped.
    TRichText r = PlainTextToParas(u"\r\n  eins  \r\rzwei\nund\r\n\n");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].PlainText(), u"  eins");
    EXPECT_TRUE(r[1].Runs.empty());
    EXPECT_EQ(r[2].PlainText(), u"zwei");
    EXPECT_EQ(r[3].PlainText(), u"und");
}

TEST(NumberParsing, GaebAndInvariantNotations)
{
    struct Case { std::u16string text; bool gaebOk; double gaeb; bool invOk; double inv; };
    // GAEB notation takes a decimal comma with dot or blank grouping; a lone dot is read as a
    // decimal point in both notations ("1.234" gives 1.234). On failure v is set to 0, not left at
    // 99.
    const Case cases[] = {
        {u"  1 234,50 ", true, 1234.5, false, 0},
        {u"1.234,56", true, 1234.56, false, 0},
        {u"12,5", true, 12.5, false, 0},
        {u"1234.56", true, 1234.56, true, 1234.56},
        {u"1.234", true, 1.234, true, 1.234},
        {u"-0,5", true, -0.5, false, 0},
        {u"", false, 0, false, 0},
        {u"abc", false, 0, false, 0},
        {u"12a", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S8(c.text));
        double v = 99;
        EXPECT_EQ(ParseGaebNumber(c.text, v), c.gaebOk);
        EXPECT_EQ(v, c.gaeb);
        v = 99;
        EXPECT_EQ(ParseInvariantNumber(c.text, v), c.invOk);
        EXPECT_EQ(v, c.inv);
    }
}

TEST(DPName, MapsPhasesAndFallsBack)
{
    // Blanks are trimmed; only "84" and "83" map to their names, and anything else, even "X84" or
    // empty, falls back to "Leistungsverzeichnis".
    EXPECT_EQ(DPName(u" 84 "), u"Angebotsabgabe");
    EXPECT_EQ(DPName(u"83"), u"Angebotsaufforderung");
    EXPECT_EQ(DPName(u"X84"), u"Leistungsverzeichnis");
    EXPECT_EQ(DPName(u""), u"Leistungsverzeichnis");
}

} // namespace
