/*
 * Tests of the GAEB 2000 writer on documents with and without a source block tree. A save keeps
 * the blocks, keys and raw texts the reader left and refreshes prices, sums and edited texts; a
 * bid holds only OZ, prices and marks. Helpers build a tree by hand, cut a span out of the output,
 * run code on a small stack and count occurrences. Further tests cover deep nesting, the
 * Windows-1252 bytes and their warning, vendor keys, unpriced sums, indented lines and range
 * titles kept in a text block.
 */
#include "write/GaebWriter.h"

#include "read/GaebCodepage.h"
#include "read/GaebP2000.h"
#include "read/P2Node.h"
#include "support/TestSupport.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>

namespace {

using TKeys = std::vector<std::pair<std::u16string, std::u16string>>;

TP2Node* AddNode(TP2Node* Parent, const char16_t* Name, const TKeys& Keys)
{
    TP2Node* node = Parent->AddChild(Name);
    for (const auto& [key, value] : Keys)
        node->AddKey(key, value);
    return node;
}

// A document as the GAEB 2000 reader leaves it, over a hand-made block tree.
struct TP2Source {
    std::unique_ptr<TGaebDoc> Doc = std::make_unique<TGaebDoc>();
    TP2Node* Lv = nullptr;

    // The blocks hang under a GAEB block, or directly under the root when WithGaebBlock is false,
    // and the document fields repeat what the reader would take from them. Lv is where tests hang
    // their ranges, and Lens {2, 4} are the widths of the two LVGlied blocks.
    explicit TP2Source(bool WithGaebBlock = true)
    {
        Doc->FileFormat = gfP2000;
        Doc->SourceTree = std::make_unique<TP2Node>();
        TP2Node* base = Doc->SourceTree.get();
        if (WithGaebBlock)
            base = AddNode(base, u"GAEB", {});
        AddNode(base, u"PrjInfo", {{u"Name", u"P"}, {u"Bez", u"B"}, {u"Extra", u"kept"}, {u"wae", u"EUR"}});
        TP2Node* vergabe = AddNode(base, u"Vergabe", {{u"DP", u"83"}});
        AddNode(vergabe, u"VergabeInfo", {{u"Wae", u"EUR"}, {u"Frist", u"01.04.2026"}});
        TP2Node* ag = AddNode(vergabe, u"AG", {{u"VergNr", u"17"}});
        AddNode(ag, u"Adresse", {{u"Name1", u"Stadt"}});
        AddNode(vergabe, u"ZusText", {{u"Text", u"Vorbemerkung"}});
        Lv = AddNode(vergabe, u"LV", {});
        TP2Node* info = AddNode(Lv, u"LVInfo", {{u"Name", u"LV"}, {u"KurzLang", u"0"}, {u"Summe", u"1,00"}, {u"Frei", u"x"}});
        AddNode(info, u"LVGlied", {{u"Typ", u"LVStufe"}, {u"Laenge", u"2"}});
        AddNode(info, u"LVGlied", {{u"Typ", u"Position"}, {u"Laenge", u"4"}});
        Doc->DP = u"83";
        Doc->PrjName = u"P";
        Doc->PrjBez = u"B";
        Doc->LVName = u"LV";
        Doc->Waehrung = u"EUR";
        Doc->Lens = {2, 4};
    }
};

std::string Between(const std::string& S, const std::string& From, const std::string& To)
{
    // Returns the text from the first From through the end of the next To after it. A missing To
    // takes the rest of S, and a missing From yields a marker that fails any comparison.
    std::size_t a = S.find(From);
    if (a == std::string::npos)
        return "<missing " + From + ">";
    std::size_t b = S.find(To, a);
    return S.substr(a, b == std::string::npos ? std::string::npos : b + To.size() - a);
}

} // namespace

TEST(GaebP2Writer, SaveKeepsSourceBlocksKeysAndRawTexts)
{
    TP2Source src;
    TP2Node* bereichNode = AddNode(src.Lv, u"LVBereich", {{u"OZ", u"01"}, {u"Bez", u"{\\rtf1 Titel}"}, {u"Stufe", u"1"}, {u"Summe", u"9"}});
    TP2Node* posNode = AddNode(bereichNode, u"Position",
        {{u"OZ", u"010010"}, {u"EP", u"1,00"}, {u"Menge", u"2,000"}, {u"me", u"m"}, {u"Stl", u"4711"}, {u"GB", u"2,00"}});
    AddNode(posNode, u"Beschreibung", {{u"Kurztext", u"Kurz &#38; gut"}, {u"Langtext", u"{\\rtf1 Zeile 1\r\nZeile 2}"}, {u"Nr", u"7"}});
    AddNode(posNode, u"Bild", {{u"Datei", u"a.png"}});
    TP2Node* hinweisNode = AddNode(bereichNode, u"Hinweis", {});
    AddNode(hinweisNode, u"Beschreibung", {{u"Langtext", u"Text"}});

    // The items mirror the blocks, with Source pointing at each. Kurztext equals KurztextOrig and
    // LangtextEdited is false, so the raw texts are written back, while Menge, ME and EP differ
    // from the source.
    auto& range = *src.Doc->Items.emplace_back(std::make_unique<TGaebItem>(gkBereich));
    range.OZ = u"01";
    range.OZRaw = u"01";
    range.Kurztext = range.KurztextOrig = u"Titel";
    range.KurztextRaw = u"{\\rtf1 Titel}";
    range.Source = bereichNode;
    TGaebItem* pos = range.AddChild(gkPosition);
    pos->Source = posNode;
    pos->OZ = u"01.0010";
    pos->OZRaw = u"010010";
    pos->Kurztext = pos->KurztextOrig = u"Kurz & gut";
    pos->KurztextRaw = u"Kurz &#38; gut";
    pos->LangtextRaw = u"{\\rtf1 Zeile 1\r\nZeile 2}";
    pos->Langtext.Edit().emplace_back().Runs.push_back(MakeRun(u"Zeile 1 Zeile 2", {}));
    pos->Menge = 3; // edited
    pos->HasMenge = true;
    pos->ME = u"m2";
    pos->EP = 1.5;
    pos->HasEP = true;
    TGaebItem* hint = range.AddChild(gkHinweis);
    hint->Source = hinweisNode;
    hint->LangtextRaw = u"Text";

    std::string out = S8(WriteP2000Text(*src.Doc, wmSave, TestStamp));
    // The known keys come first, with Wae and an added WaeBez, then the unknown Extra key as read.
    EXPECT_EQ(Between(out, "#begin[PrjInfo]", "#end[PrjInfo]"),
        "#begin[PrjInfo]\r\n    [Name]P[end]\r\n    [Bez]B[end]\r\n    [Wae]EUR[end]\r\n    [WaeBez]Euro[end]\r\n"
        "    [Extra]kept[end]\r\n  #end[PrjInfo]");
    EXPECT_EQ(Between(out, "#begin[VergabeInfo]", "#begin[LV]"),
        "#begin[VergabeInfo]\r\n      [Wae]EUR[end]\r\n      [Frist]01.04.2026[end]\r\n    #end[VergabeInfo]\r\n"
        "    #begin[AG]\r\n      [VergNr]17[end]\r\n      #begin[Adresse]\r\n        [Name1]Stadt[end]\r\n      #end[Adresse]\r\n"
        "    #end[AG]\r\n    #begin[ZusText]\r\n      [Text]Vorbemerkung[end]\r\n    #end[ZusText]\r\n    #begin[LV]");
    // Summe is recomputed and moved after the LVGlied blocks: 3 × 1.50 = 4.50 net, 19 % VAT 0.855
    // → 0.86, gross 5.36. Bez is written even when empty, and Frei is kept.
    EXPECT_EQ(Between(out, "#begin[LVInfo]", "#end[LVInfo]"),
        "#begin[LVInfo]\r\n        [Name]LV[end]\r\n        [Bez][end]\r\n        [KurzLang]0[end]\r\n        [Frei]x[end]\r\n"
        "        #begin[LVGlied]\r\n          [Typ]LVStufe[end]\r\n          [Laenge]2[end]\r\n        #end[LVGlied]\r\n"
        "        #begin[LVGlied]\r\n          [Typ]Position[end]\r\n          [Laenge]4[end]\r\n        #end[LVGlied]\r\n"
        "        [Summe]4,50[end]\r\n        [USt]19,00[end]\r\n        [SummeBrutto]5,36[end]\r\n      #end[LVInfo]");
    // In the position, Menge, ME and EP come from the document and GB is recomputed as 4,50. Stl,
    // Nr and the Bild block come from the source, and the raw Langtext is split at its line breaks
    // and indented to the block.
    EXPECT_EQ(Between(out, "#begin[LVBereich]", "#end[LVBereich]"),
        "#begin[LVBereich]\r\n        [OZ]01[end]\r\n        [Bez]{\\rtf1 Titel}[end]\r\n        [Stufe]1[end]\r\n"
        "        #begin[Position]\r\n          [OZ]010010[end]\r\n          [Menge]3,000[end]\r\n          [ME]m2[end]\r\n"
        "          [Stl]4711[end]\r\n          [EP]1,50[end]\r\n          [GB]4,50[end]\r\n"
        "          #begin[Beschreibung]\r\n            [Nr]7[end]\r\n            [Langtext]\r\n            {\\rtf1 Zeile 1\r\n"
        "            Zeile 2}\r\n            [end]\r\n            [Kurztext]Kurz &#38; gut[end]\r\n          #end[Beschreibung]\r\n"
        "          #begin[Bild]\r\n            [Datei]a.png[end]\r\n          #end[Bild]\r\n        #end[Position]\r\n"
        "        #begin[Hinweis]\r\n          #begin[Beschreibung]\r\n            [Langtext]Text[end]\r\n          #end[Beschreibung]\r\n"
        "        #end[Hinweis]\r\n        [Summe]4,50[end]\r\n      #end[LVBereich]");

    // Edited texts are written from the document.
    pos->Kurztext = u"A & B";
    // With Kurztext no longer equal to KurztextOrig, the & is escaped as &#38;. With
    // LangtextEdited set, the long text is rendered from its paragraphs as RTF.
    pos->LangtextEdited = true;
    out = S8(WriteP2000Text(*src.Doc, wmSave, TestStamp));
    EXPECT_NE(out.find("[Kurztext]A &#38; B[end]"), std::string::npos);
    EXPECT_NE(out.find("\\pard\\plain\\fs20 Zeile 1 Zeile 2\\par"), std::string::npos);
}

TEST(GaebP2Writer, RootWithoutGaebBlockContributesNoHeader)
{
    // Without a GAEB block the root's children are not used as source, so Extra and Frist vanish,
    // and AG and KurzLang come from the document.
    TP2Source src(false);
    src.Doc->VergNr = u"V";
    std::string out = S8(WriteP2000Text(*src.Doc, wmSave, TestStamp));
    EXPECT_EQ(out.find("Extra"), std::string::npos);
    EXPECT_EQ(out.find("Frist"), std::string::npos);
    EXPECT_NE(out.find("#begin[AG]\r\n      [VergNr]V[end]\r\n    #end[AG]"), std::string::npos);
    EXPECT_NE(out.find("[KurzLang]1[end]"), std::string::npos);
}

TEST(GaebP2Writer, BidHoldsOnlyPricesAndMarks)
{
    auto doc = MakeSampleDoc(true);
    std::string out = S8(WriteP2000Text(*doc, wmAngebot, TestStamp));
    EXPECT_NE(out.find("#begin[AN]\r\n      #begin[Adresse]\r\n      #end[Adresse]\r\n    #end[AN]"), std::string::npos);
    EXPECT_EQ(out.find("Kurztext"), std::string::npos);
    EXPECT_EQ(out.find("Menge"), std::string::npos);
    EXPECT_EQ(out.find("Hinweis"), std::string::npos);
    EXPECT_EQ(out.find("[OZ] 1 [end]"), std::string::npos);

    // A range OZ loses its trailing blanks in a bid; a position OZ never.
    TGaebDoc small;
    auto& range = *small.Items.emplace_back(std::make_unique<TGaebItem>(gkBereich));
    range.OZRaw = u"01  ";
    TGaebItem* pos = range.AddChild(gkPosition);
    pos->OZRaw = u"01  10 ";
    pos->GP = 5;
    pos->HasGP = true; // a stored total alone
    out = S8(WriteP2000Text(small, wmAngebot, TestStamp));
    EXPECT_NE(out.find("[OZ]01[end]"), std::string::npos);
    // GB comes from the stored GP 5 even without EP or Menge.
    EXPECT_NE(out.find("[OZ]01  10 [end]\r\n          [GB]5,00[end]"), std::string::npos);
}

TEST(GaebP2Writer, ProvisionMarksFromXmlKeepTheirMeaning)
{
    TGaebDoc doc;
    doc.FileFormat = gfXml;
    // Both spellings of WithTotal are written as M, while WithoutTotal is written as it came.
    for (const char16_t* mark : {u"WithTotal", u"withtotal", u"WithoutTotal"}) {
        TGaebItem& p = *doc.Items.emplace_back(std::make_unique<TGaebItem>(gkPosition));
        p.OZ = u"1";
        p.BedarfRaw = mark;
    }
    std::string out = S8(WriteP2000Text(doc, wmSave, TestStamp));
    EXPECT_NE(out.find("[Bedarf]M[end]\r\n"), std::string::npos);
    EXPECT_EQ(out.find("[Bedarf]withtotal"), std::string::npos);
    EXPECT_NE(out.find("[Bedarf]WithoutTotal[end]"), std::string::npos);
}

namespace {

// Runs Job on a thread with a 256 KB stack: a walk that recurses once per
// nesting level of a deep tree overflows it.
void RunWithSmallStack(const std::function<void()>& Job)
{
    // On failure the ASSERTs return from this function early. The thread is joined before
    // returning, so Job outlives its use.
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    auto run = [](void* Arg) -> void* {
        (*static_cast<const std::function<void()>*>(Arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&Job)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

std::size_t CountOf(std::u16string_view Text, std::u16string_view Needle)
{
    std::size_t n = 0;
    // Searching again from at + 1 counts overlapping matches too.
    for (std::size_t at = Text.find(Needle); at != std::u16string_view::npos; at = Text.find(Needle, at + 1))
        ++n;
    return n;
}

} // namespace

// Blocks of any kind nest no deeper than the reader reads: a file of 200,000
// nested blocks loads with a warning and is written once over, at the size of
// the part that was read, without recursion.
TEST(GaebP2Writer, DeeplyNestedBlocksAreCutAtTheLimitAndWrittenOnce)
{
    // Two chains of 200,000 blocks: X blocks each closed, then Position blocks never closed, so
    // each Position nests in the one before.
    constexpr int levels = 200000;
    std::u16string text = u"#begin[GAEB]\r\n#begin[Vergabe]\r\n[DP]83[end]\r\n";
    for (int i = 0; i < levels; ++i)
        text += u"#begin[X]\r\n[K]v[end]\r\n";
    for (int i = 0; i < levels; ++i)
        text += u"#end[X]\r\n";
    text += u"#begin[LV]\r\n#begin[LVBereich]\r\n[OZ]01[end]\r\n";
    for (int i = 0; i < levels; ++i)
        text += u"#begin[Position]\r\n[OZ]0010[end]\r\n";
    text += u"#end[LVBereich]\r\n#end[LV]\r\n#end[Vergabe]\r\n#end[GAEB]\r\n";

    std::vector<std::u16string> warnings;
    std::u16string written;
    RunWithSmallStack([&] {
        std::unique_ptr<TGaebDoc> doc = BuildP2000Doc(ParseP2000(text, &warnings));
        written = WriteP2000Text(*doc, wmSave, TDateTime{2026, 1, 2, 3, 4, 5});
    });
    // The award chain fills depths 3 to 64; the positions of the range follow
    // from depth 5 on.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(S8(warnings[0]), "Blöcke tiefer als 64 Ebenen wurden nicht gelesen (" +
                                   std::to_string(2 * levels - 62 - 60) + " Blöcke).");
    EXPECT_EQ(CountOf(written, u"#begin[X]"), 62u);
    EXPECT_EQ(CountOf(written, u"[K]v[end]"), 62u);
    EXPECT_EQ(CountOf(written, u"#begin[Position]"), 60u);
    // Equal counts show every written block is closed, and the size bound shows only the cut part
    // was written.
    EXPECT_EQ(CountOf(written, u"#begin["), CountOf(written, u"#end["));
    EXPECT_LT(written.size(), 64u * 1024);
}

// The file bytes are encoded piece by piece while they are built, long texts
// line by line: they are the text's Windows-1252 bytes, and the characters
// written as "?" are named once.
TEST(GaebP2Writer, BytesAreTheTextInWindows1252)
{
    TGaebDoc doc;
    // Positions with 1, 9001 and 18001 paragraphs give long texts of many lines. Ω in ME and text
    // has no Windows-1252 code, while ², ü and € do.
    for (int i = 0; i < 3; ++i) {
        TGaebItem& pos = *doc.Items.emplace_back(std::make_unique<TGaebItem>(gkPosition));
        pos.OZ = u"0010";
        pos.ME = u"m\u00B2 \u03A9";
        TRichText paras;
        for (int p = 0; p < 9000 * i + 1; ++p)
            paras.push_back(PlainTextToParas(u"St\u00FCtze \u20AC 5 \u03A9 [end] " + std::u16string(p % 7, u'x'))[0]);
        pos.Langtext = std::move(paras);
    }
    for (TGaebWriteMode mode : {wmSave, wmAngebot}) {
        std::string expected;
        // The expected bytes map each UTF-16 unit of the text form through CharToCp1252, so both
        // paths must agree on every character, the '?' substitutes included.
        for (char16_t c : WriteP2000Text(doc, mode, TDateTime{}))
            expected += static_cast<char>(CharToCp1252(c));
        std::vector<std::u16string> warnings;
        EXPECT_EQ(WriteP2000Bytes(doc, mode, TDateTime{}, &warnings), expected);
        // Ω occurs in every position and in thousands of paragraphs, yet it is named once in each
        // mode.
        EXPECT_EQ(warnings, std::vector<std::u16string>{u"Zeichen, die eine GAEB-2000-Datei nicht darstellen kann, "
                                                        u"stehen in ihr als \u201E?\u201C: \u201E\u03A9\u201C."});
    }
}

// A GAEB 2000 file saved as GAEB 2000 keeps what other programs put into
// GAEBInfo, the sums of an LV without prices as the source gave them, and the
// blanks that indent lines of a multi-line value.
TEST(GaebP2Writer, SaveKeepsVendorKeysSumsOfAnUnpricedLvAndIndentedLines)
{
    auto doc = LoadP2000(FixturePath("p2000/vendor_keys_and_sums.p83"));
    const std::string out = S8(WriteP2000Text(*doc, wmSave, TestStamp));
    // The GAEBInfo keys the writer knows are written fresh, with date and time from the stamp, and
    // the underscore keys of the source follow unchanged.
    EXPECT_EQ(Between(out, "#begin[GAEBInfo]", "#end[GAEBInfo]"),
        "#begin[GAEBInfo]\r\n    [Version]1.1[end]\r\n    [VersMon]11[end]\r\n    [VersJahr]2000[end]\r\n"
        "    [Datum]07.03.2026[end]\r\n    [Uhrzeit]09:05[end]\r\n    [ProgSystem]Brisolt Editor[end]\r\n"
        "    [ProgName]Brisolt Editor 1.0[end]\r\n    [Zeichensatz]ANSI[end]\r\n    [_GAEBXML]1[end]\r\n"
        "    [_Lizenz]A-17[end]\r\n  #end[GAEBInfo]");
    // Without prices the sums stay the source's text "0" and "19" rather than formatted values.
    EXPECT_NE(out.find("        [Summe]0[end]\r\n        [USt]19[end]\r\n      #end[LVInfo]"), std::string::npos) << out;
    EXPECT_NE(out.find("        [Summe]0[end]\r\n      #end[LVBereich]"), std::string::npos) << out;
    // Blanks beyond the block indent belong to the line and are kept.
    EXPECT_NE(out.find("            [Langtext]\r\n            Ausstattung:\r\n              - 1 Toilette\r\n"
                       "              - 1 Waschbecken\r\n                mit Anschluss\r\n            Ende\r\n"),
        std::string::npos) << out;

    // Read back, the file is the same, and so is its next save.
    auto back = BuildP2000Doc(ParseP2000(U(out)));
    // A second save of the read-back document must match the first byte for byte.
    EXPECT_EQ(back->Items[0]->Children[0]->Langtext.Paras(), doc->Items[0]->Children[0]->Langtext.Paras());
    EXPECT_EQ(S8(WriteP2000Text(*back, wmSave, TestStamp)), out);

    // The bid has its own header and sums; with prices the sums are the document's.
    const std::string bid = S8(WriteP2000Text(*doc, wmAngebot, TestStamp));
    EXPECT_EQ(bid.find("_GAEBXML"), std::string::npos);
    EXPECT_NE(bid.find("[Summe]0,00[end]"), std::string::npos);
    // Once a price is set the sums are the document's, formatted with two decimals.
    doc->Items[0]->Children[0]->SetEP(12.5);
    const std::string priced = S8(WriteP2000Text(*doc, wmSave, TestStamp));
    EXPECT_EQ(priced.find("[Summe]0[end]"), std::string::npos);
    EXPECT_NE(priced.find("[Summe]12,50[end]\r\n        [USt]19,00[end]"), std::string::npos);
}

// A range title the source holds only in its text block (BezTx) stays there
// while unchanged; an edited title goes to Bez and replaces the block.
TEST(GaebP2Writer, RangeTitleInItsTextBlock)
{
    auto doc = LoadP2000(FixturePath("p2000/range_titles_in_beztx.p83"));
    std::string out = S8(WriteP2000Text(*doc, wmSave, TestStamp));
    // The untouched title stays in the source's BEZTX key, spelled as the source spelled it. A
    // range that also has Bez keeps its BezTx block as read.
    EXPECT_EQ(Between(out, "[OZ] 2[end]", "[ENTF]"),
        "[OZ] 2[end]\r\n        [BEZTX]KG 440 Elektrische Anlagen Geb\xC3\xA4ude Bauteil 1[end]\r\n        [ENTF]");
    EXPECT_NE(out.find("[Bez]Erdarbeiten[end]\r\n        [BezTx]nicht dieser Text[end]"), std::string::npos);
    auto back = BuildP2000Doc(ParseP2000(U(out)));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(back->Items[i]->Kurztext, doc->Items[i]->Kurztext);

    // After SetKurztext the title is written as Bez and the BEZTX key is gone.
    doc->Items[1]->SetKurztext(u"Elektro");
    out = S8(WriteP2000Text(*doc, wmSave, TestStamp));
    EXPECT_EQ(Between(out, "[OZ] 2[end]", "[ENTF]"), "[OZ] 2[end]\r\n        [Bez]Elektro[end]\r\n        [ENTF]");
    EXPECT_EQ(S8(BuildP2000Doc(ParseP2000(U(out)))->Items[1]->Kurztext), "Elektro");

    // A bid has no source keys: the title goes to Bez as plain text.
    const std::string bid = S8(WriteP2000Text(*doc, wmAngebot, TestStamp));
    EXPECT_NE(bid.find("[Bez]KG 442 Photovoltaikanlage[end]"), std::string::npos) << bid;
}
