// Text complements as the readers find them: TextComplement elements of DA XML
// texts, bookmarks TA/TB of GAEB 2000 RTF texts.

#include "read/GaebReader.h"
#include "read/GaebRtf.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::vector<const TTextComplement*> ComplementsOf(const TRichText& Paras)
{
    std::vector<const TTextComplement*> out;
    for (const TRichPara& p : Paras)
        for (const TRun& r : p.Runs)
            if (r.Compl)
                out.push_back(r.Compl.get());
    return out;
}

} // namespace

TEST(GaebTextComplementRead, XmlComplementsStandInTheTextAtTheirPlace)
{
    auto doc = LoadGaebFile(FixturePath("xml/TextComplements.X83"));
    const TGaebItem& door = *doc->Items[0]->Children[0];
    const TRichText& text = door.Langtext.Paras();
    // Between the Text elements a complement is a paragraph of its own; inside a p it is a run of it.
    ASSERT_EQ(text.size(), 5u);
    EXPECT_EQ(text[1].PlainText(), u"Zarge Falzbreite '799' mm.");
    EXPECT_EQ(text[3].PlainText(), u"Angeb. Produkt: '\u2026\u2026'");
    EXPECT_EQ(text[4].PlainText(), u"Typ: ...........");
    EXPECT_EQ(ParasToPlain(text), U("Innentür liefern und einbauen, Zarge Falzbreite '799' mm. Leitfabrikat: Muster o. "
                                    "glw. Angeb. Produkt: '……' Typ: ..........."));

    const auto c = ComplementsOf(text);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0]->Kind, ckOwner);
    EXPECT_EQ(c[0]->MarkLbl, u"1");
    EXPECT_FALSE(c[0]->IsOpen());
    EXPECT_EQ(c[0]->XmlAttrs, u" ArtChrIdent=\"5534\"");
    EXPECT_EQ(c[0]->XmlBodyValue, u"<ComplBodyDec Value=\"799\"/>");
    ASSERT_EQ(c[0]->Body.size(), 1u);
    EXPECT_TRUE(c[0]->Body[0].Runs[0].Style.Has(rsBold));
    EXPECT_EQ(ParasToPlain(c[0]->Tail), u"mm.");
    EXPECT_EQ(c[1]->Kind, ckBidder);
    EXPECT_TRUE(c[1]->Empty);
    EXPECT_TRUE(c[1]->IsOpen());
    // Not marked empty, but dots are a gap to fill.
    EXPECT_FALSE(c[2]->Empty);
    EXPECT_TRUE(c[2]->IsOpen());
    // The short text is unaffected.
    EXPECT_EQ(door.Kurztext, U("Innentür"));
}

TEST(GaebTextComplementRead, RtfBookmarksMarkTheBody)
{
    const TRichText paras = TextToParas(
        u"{\\rtf1\\ansi Nr '{\\bkmkstart TA11}{\\bkmkstart Feld11}\\par Einschlie\\'dflich{\\bkmkend Feld11}"
        u"{\\bkmkend TA11}'. Typ {\\*\\bkmkstart TB2}{\\*\\bkmkend TB2}\\par Ende}");
    const auto c = ComplementsOf(paras);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0]->Kind, ckOwner);
    EXPECT_EQ(c[0]->MarkLbl, u"11");
    EXPECT_EQ(c[0]->Value(), U("Einschließlich"));
    EXPECT_EQ(c[1]->Kind, ckBidder);
    EXPECT_EQ(c[1]->MarkLbl, u"2");
    EXPECT_TRUE(c[1]->IsOpen());
    EXPECT_EQ(ParasToPlain(paras), U("Nr 'Einschließlich'. Typ …… Ende"));
}

TEST(GaebTextComplementRead, OtherBookmarksAreNoComplements)
{
    EXPECT_TRUE(ComplementsOf(TextToParas(u"{\\rtf1 A{\\bkmkstart Feld1}B{\\bkmkend Feld1}}")).empty());
    EXPECT_EQ(ParasToPlain(TextToParas(u"{\\rtf1 A{\\bkmkstart Feld1}B{\\bkmkend Feld1}}")), u"AB");
}
