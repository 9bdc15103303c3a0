#include "write/GaebWriter.h"

#include "model/GaebError.h"
#include "read/GaebP2000.h"
#include "read/GaebReader.h"
#include "read/GaebRtf.h"
#include "read/GaebXmlReader.h"
#include "support/TestSupport.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A text's paragraphs as they survive both text forms: pictures left out,
// whitespace runs folded (XML markup folds blanks and writes a blank after a
// blank as a no-break space), neighbouring runs of one style joined, blank
// paragraphs at both ends dropped.
std::string TextShape(const TRichText& Paras)
{
    std::vector<std::string> lines;
    for (const TRichPara& p : Paras) {
        if (p.IsImage())
            continue;
        std::string line;
        int lastStyle = -1;
        for (const TRun& r : p.Runs) {
            int style = (r.Style.Has(rsBold) ? 1 : 0) | (r.Style.Has(rsItalic) ? 2 : 0) | (r.Style.Has(rsUnderline) ? 4 : 0);
            if (style != lastStyle)
                line += "{" + std::to_string(style) + "}";
            lastStyle = style;
            for (char16_t c : r.Text) {
                bool blank = c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0';
                if (blank && !line.empty() && line.back() == ' ')
                    continue;
                line += blank ? std::string(" ") : S8(std::u16string(1, c));
            }
        }
        lines.push_back(line);
    }
    auto blank = [](const std::string& l) { return l.find_first_not_of(" {}01234567") == std::string::npos; };
    while (!lines.empty() && blank(lines.back()))
        lines.pop_back();
    std::size_t first = 0;
    while (first < lines.size() && blank(lines[first]))
        ++first;
    std::string out;
    for (std::size_t i = first; i < lines.size(); ++i)
        out += lines[i] + "\n";
    return out;
}

std::string Num(bool Has, double V)
{
    if (!Has)
        return "-";
    std::ostringstream s;
    s.precision(12);
    s << V;
    return s.str();
}

// Everything a round trip must keep, one line per item. Units are cut to the
// length the schema allows.
void Describe(const std::vector<std::unique_ptr<TGaebItem>>& Items, int Depth, std::string& Out)
{
    for (const auto& i : Items) {
        double total = 0;
        bool hasTotal = i->PosTotal(total);
        Out += std::string(static_cast<std::size_t>(2 * Depth), ' ') + std::to_string(i->Kind) + " OZ=" + S8(i->OZ)
            + " K=" + S8(i->Kurztext) + " ME=" + S8(i->ME.substr(0, 4)) + " M=" + Num(i->HasMenge, i->Menge)
            + " EP=" + Num(i->HasEP, i->EP) + " PT=" + Num(hasTotal && i->Kind == gkPosition, total) + " B="
            + S8(i->Bedarf) + " L=" + S8(i->PosLabel) + " X=" + std::to_string(i->Excluded) + " T="
            + Num(true, i->Total()) + "\n";
        Out += TextShape(i->Langtext);
        Describe(i->Children, Depth + 1, Out);
    }
}

std::string Describe(const TGaebDoc& Doc, bool Names = true)
{
    // A project without a name is written under its description.
    std::string out = Names ? "Prj=" + S8(Doc.PrjName.empty() ? Doc.PrjBez : Doc.PrjName) + " LV=" + S8(Doc.LVName) : "";
    out += " Total=" + Num(true, Doc.Total()) + "\n";
    if (Names) {
        out += "AG=";
        for (const auto& line : Doc.AGAdresse)
            out += S8(line) + "|";
        out += " VergNr=" + S8(Doc.VergNr) + " DP=" + S8(Doc.DP) + " Datum=" + S8(Doc.LVDatum) + "\n"
            + TextShape(Doc.Vorbemerkungen);
    }
    Describe(Doc.Items, 0, out);
    return out;
}

void CollectRaw(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<std::u16string>& Out)
{
    for (const auto& i : Items) {
        Out.push_back(XmlKurztextRaw(*i));
        // The schema needs a DetailTxt beside a short text; an empty one stands for none.
        Out.push_back(XmlLangtextRaw(*i) == u"<DetailTxt/>" ? std::u16string() : XmlLangtextRaw(*i));
        CollectRaw(i->Children, Out);
    }
}

// The raw texts as the source file stored them, in document order.
std::vector<std::u16string> RawTexts(const TGaebDoc& Doc)
{
    std::vector<std::u16string> out {Doc.XmlOwnRaw, Doc.XmlAddTextRaw};
    CollectRaw(Doc.Items, out);
    return out;
}

std::unique_ptr<TGaebDoc> SaveAndLoad(const TGaebDoc& Doc, const std::string& File, TGaebWriteMode Mode = wmSave)
{
    SaveGaebFile(Doc, File, Mode, TestStamp);
    return LoadGaebFile(File);
}

// Saves Doc under the extensions of Chain in turn ("X83 P83"), each save read
// back and saved again by the next step; the last document read.
std::unique_ptr<TGaebDoc> SaveChain(const TGaebDoc& Doc, const std::string& Stem, const std::string& Chain)
{
    std::istringstream steps(Chain);
    std::string ext;
    std::unique_ptr<TGaebDoc> cur;
    int n = 0;
    while (steps >> ext)
        cur = SaveAndLoad(cur ? *cur : Doc, Stem + std::to_string(n++) + "." + ext);
    return cur;
}

} // namespace

TEST(GaebRoundTrip, BothFormatsAndConversionsKeepTheDocument)
{
    std::string dir = MakeTempDir();
    auto made = MakeSampleDoc(true);
    const std::string expected = Describe(*made);

    auto p2 = SaveAndLoad(*made, dir + "/a.P83");
    auto xml = SaveAndLoad(*made, dir + "/a.X83");
    EXPECT_EQ(Describe(*p2), expected);
    EXPECT_EQ(Describe(*xml), expected);

    struct {
        const TGaebDoc* Source;
        const char* Chain;
    } cases[] = {{p2.get(), "P83 X83"}, {p2.get(), "P83"}, {xml.get(), "X83"}, {xml.get(), "X83 P83"},
        {p2.get(), "X83 P83 X83"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chain);
        EXPECT_EQ(Describe(*SaveChain(*c.Source, dir + "/c", c.Chain)), expected);
    }
}

// GAEB 2000 stores an "&" of a plain value as "&#38;"; reading must decode it,
// or every save and every conversion would show the reference as text.
TEST(GaebRoundTrip, AmpersandsInHeaderValues)
{
    std::string dir = MakeTempDir();
    auto made = MakeSampleDoc(true);
    made->PrjName = U("Müller & Söhne");
    made->LVBez = u"R&D";
    made->VergNr = u"A&B-1";
    made->AGAdresse = {U("Bau & Boden GmbH"), U("Weg 1"), u"12345 Ort"};
    for (const char* chain : {"P83 P83", "P83 X83", "X83 P83"}) {
        SCOPED_TRACE(chain);
        auto cur = SaveChain(*made, dir + "/amp", chain);
        EXPECT_EQ(S8(cur->PrjName), "Müller & Söhne");
        EXPECT_EQ(cur->LVBez, u"R&D");
        EXPECT_EQ(cur->VergNr, u"A&B-1");
        EXPECT_EQ(cur->AGAdresse, made->AGAdresse);
    }
    SaveGaebFile(*made, dir + "/amp.P83", wmSave, TestStamp);
    EXPECT_NE(ReadTextFile(dir + "/amp.P83").find("[Name]M\xFCller &#38; S\xF6hne[end]"), std::string::npos);
}

// The bidder's address as a GAEB 2000 text gives it (readers leave the
// document's bidder fields empty).
std::vector<std::u16string> P2Bidder(const std::u16string& Text)
{
    auto root = ParseP2000(Text);
    const TP2Node* adr = Child(Child(Child(Child(root.get(), "GAEB"), "Vergabe"), "AN"), "Adresse");
    std::vector<std::u16string> out;
    for (const char* key : {"Name1", "Name2", "Strasse", "PLZ", "Ort"})
        out.push_back(adr ? DecodeEntities(adr->Val(key)) : u"-");
    return out;
}

// "[end]" closes a GAEB 2000 value wherever it stands, and what follows it
// would be read as keys and blocks: one in a preliminary remark used to make
// the whole LV vanish. Every value must read back as it was.
TEST(GaebRoundTrip, BlockMarkersInTextsAndValues)
{
    const std::u16string marks = u"Siehe Abschnitt [end] der Baubeschreibung. #end[LV] #end[GAEB] [end]";
    const std::u16string mark = u"[end] #end[LV]"; // names are cut to the length XML allows
    std::string dir = MakeTempDir();
    auto made = MakeSampleDoc(true);
    TGaebItem& range = *made->Items[1];
    TGaebItem& pos = *range.Children[0]->Children[1];
    ASSERT_EQ(pos.Kind, gkPosition);
    pos.Kurztext = u"Kurz " + marks;
    pos.Langtext = PlainTextToParas(u"Lang " + marks + u"\r\n[end]\r\n#end[Position]");
    pos.ME = u"m[end]";
    range.Kurztext = u"Titel " + marks;
    made->Vorbemerkungen = PlainTextToParas(marks + u"\r\n#end[Vergabe]");
    made->PrjName = u"Projekt " + mark;
    made->VergNr = u"V[end]";
    made->AGAdresse[0] = u"Amt " + mark;
    made->BieterName1 = u"Bieter " + mark;
    made->BieterOrt = u"[end]";
    const std::string expected = Describe(*made);

    for (const char* chain : {"P83", "X83 P83", "P83 X83 P83"}) {
        SCOPED_TRACE(chain);
        EXPECT_EQ(Describe(*SaveChain(*made, dir + "/end", chain)), expected);
    }
    const std::vector<std::u16string> bidder {made->BieterName1, u"", u"", u"", u"[end]"};
    EXPECT_EQ(P2Bidder(WriteP2000Text(*made, wmSave, TestStamp)), bidder);
    EXPECT_EQ(P2Bidder(WriteP2000Text(*made, wmAngebot, TestStamp)), bidder);
    auto bid = SaveAndLoad(*made, dir + "/end.P84", wmAngebot);
    EXPECT_NEAR(bid->Total(), made->Total(), 1e-9);
    EXPECT_EQ(bid->Items.size(), 2u); // the bid has no remarks

    // RTF texts escape the bracket as \'5b, plain values as a reference.
    const std::string file = S8(WriteP2000Text(*made, wmSave, TestStamp));
    EXPECT_NE(file.find("Siehe Abschnitt \\'5bend] der Baubeschreibung. #end[LV]"), std::string::npos);
    EXPECT_NE(file.find("[Name1]Bieter &#91;end] #end[LV][end]"), std::string::npos);
    EXPECT_NE(file.find("[ME]m&#91;end][end]"), std::string::npos);
}

// A value the reader would take for RTF is written so that it stays plain text.
TEST(GaebRoundTrip, PlainValueThatLooksLikeRtf)
{
    std::string dir = MakeTempDir();
    auto made = MakeSampleDoc(true);
    made->Items[1]->Kurztext = u"{\\rtf1 kein RTF}";
    made->BieterName1 = u"{\\RTF Bau}";
    auto back = SaveAndLoad(*made, dir + "/rtf.P83");
    EXPECT_EQ(back->Items[1]->Kurztext, made->Items[1]->Kurztext);
    EXPECT_EQ(P2Bidder(WriteP2000Text(*made, wmAngebot, TestStamp))[0], made->BieterName1);
}

// GAEB 2000 files are Windows-1252. Short texts, long texts and remarks with
// other characters go as RTF with \uN escapes and come back whole.
TEST(GaebRoundTrip, CharactersBeyondWindows1252InTexts)
{
    const std::u16string odd = U("Łódź Ω ≤ 5 mm, 中 \U0001F600 €");
    std::string dir = MakeTempDir();
    auto made = MakeSampleDoc(true);
    TGaebItem& range = *made->Items[1];
    TGaebItem& hint = *range.Children[0]->Children[0];
    TGaebItem& pos = *range.Children[0]->Children[1];
    ASSERT_EQ(hint.Kind, gkHinweis);
    ASSERT_EQ(pos.Kind, gkPosition);
    range.Kurztext = u"Titel " + odd;
    hint.Kurztext = u"Hinweis " + odd;
    hint.Langtext = PlainTextToParas(u"Hinweistext " + odd);
    pos.Kurztext = u"Kurz " + odd;
    pos.Langtext = PlainTextToParas(u"Lang " + odd);
    made->Vorbemerkungen = PlainTextToParas(u"Vorbemerkung " + odd);
    const std::string expected = Describe(*made);
    for (const char* chain : {"P83", "X83 P83 X83", "P83 P83"}) {
        SCOPED_TRACE(chain);
        EXPECT_EQ(Describe(*SaveChain(*made, dir + "/odd", chain)), expected);
    }
    // A short text that fits Windows-1252 stays a plain value.
    const std::string file = S8(WriteP2000Text(*made, wmSave, TestStamp));
    EXPECT_NE(file.find("[Kurztext]Baugrube ausheben[end]"), std::string::npos);
    EXPECT_NE(file.find("\\pard\\plain\\fs20 Kurz \\u321?\\'f3d\\u378? \\u937? \\u8804? 5 mm"), std::string::npos);
}

// A fuzzer's input whose save read back with fewer items than it had.
TEST(GaebRoundTrip, SavedFindingKeepsItsItems)
{
    const std::string finding = "findings/save-changes-item-count.P83";
    if (!SharedAvailable(finding))
        GTEST_SKIP() << "shared findings missing";
    auto doc = LoadGaebFile(SharedPath(finding));
    auto count = [](const TGaebDoc& D) {
        int n = 0;
        auto walk = [&](auto& self, const std::vector<std::unique_ptr<TGaebItem>>& Items) -> void {
            for (const auto& i : Items) {
                ++n;
                self(self, i->Children);
            }
        };
        walk(walk, D.Items);
        return n;
    };
    std::string dir = MakeTempDir();
    auto back = SaveAndLoad(*doc, dir + "/finding.P83");
    EXPECT_EQ(count(*back), count(*doc));
    EXPECT_EQ(TextShape(back->Vorbemerkungen), TextShape(doc->Vorbemerkungen));
}

TEST(GaebRoundTrip, UnchangedTextsComeBackByteIdentical)
{
    std::string dir = MakeTempDir();
    auto made = MakeSampleDoc(true);
    for (const char* ext : {"P83", "X83"}) {
        SCOPED_TRACE(ext);
        std::string first = dir + "/first." + ext, second = dir + "/second." + ext;
        auto doc = SaveAndLoad(*made, first);
        SaveGaebFile(*doc, second, wmSave, TestStamp);
        // The whole file is the same, up to the date and time of writing.
        SaveGaebFile(*doc, first, wmSave, TestStamp);
        auto again = LoadGaebFile(first);
        SaveGaebFile(*again, second, wmSave, TestStamp);
        EXPECT_EQ(ReadTextFile(first), ReadTextFile(second));
    }
}

TEST(GaebRoundTrip, BidsKeepPricesAndTotals)
{
    std::string dir = MakeTempDir();
    auto made = MakeSampleDoc(true);
    made->BieterName1 = u"Bau GmbH";
    for (const char* ext : {"P84", "X84"}) {
        SCOPED_TRACE(ext);
        auto bid = SaveAndLoad(*made, dir + "/bid." + ext, wmAngebot);
        EXPECT_NEAR(bid->Total(), made->Total(), 1e-9);
        EXPECT_EQ(S8(bid->DP), "84");
    }
}

// Real files written by other programs: every readable file saves in both
// formats and reads back to the same tree; its bid, and for files without
// prices its save, validate against the schema.
TEST(GaebRoundTrip, SharedCorpus)
{
    if (!SharedAvailable("gaeb-corpus"))
        GTEST_SKIP() << "no shared corpus";
    std::string dir = MakeTempDir();
    auto files = FilesWithExtensions(SharedPath("gaeb-corpus"),
        {"p81", "p82", "p83", "p84", "p85", "p86", "d81", "d83", "d86", "x80", "x81", "x82", "x83", "x84", "x85", "x86",
            "x87", "xml"});
    int read = 0, n = 0;
    for (const std::string& file : files) {
        std::unique_ptr<TGaebDoc> doc;
        try {
            doc = LoadGaebFile(file);
        } catch (const EGaebError&) {
            continue;
        }
        ++read;
        SCOPED_TRACE(file);
        doc->BieterName1 = u"Bau GmbH";
        doc->BieterStrasse = u"Hauptstr. 1";
        doc->BieterPLZ = u"12345";
        doc->BieterOrt = u"Musterstadt";
        const std::string phase = doc->DP.size() == 2 ? S8(doc->DP) : "83";
        const std::string expected = Describe(*doc, false);
        // Raw markup of an invalid source file is carried over as it is.
        const bool sourceValid = !IsXmlFileName(file) || ValidateXml(file).empty();
        for (const std::string& ext : {"P" + phase, "X" + phase}) {
            std::string out = dir + "/f" + std::to_string(n++) + "." + ext;
            auto back = SaveAndLoad(*doc, out);
            EXPECT_EQ(Describe(*back, false), expected) << ext;
            // Unchanged texts come back byte for byte in their source format.
            if ((ext[0] == 'X') == (doc->FileFormat == gfXml)) {
                EXPECT_TRUE(RawTexts(*back) == RawTexts(*doc)) << ext;
            }
            if (ext[0] == 'X' && !doc->HasPrices() && sourceValid) {
                std::string result = ValidateXml(out);
                EXPECT_TRUE(result.empty() || result == "skip") << result;
            }
        }
        std::string bid = dir + "/f" + std::to_string(n++) + ".X84";
        SaveGaebFile(*doc, bid, wmAngebot, TestStamp);
        std::string result = ValidateXml(bid);
        EXPECT_TRUE(result.empty() || result == "skip") << result;
        auto bidBack = LoadGaebFile(bid);
        EXPECT_NEAR(bidBack->Total(), doc->Total(), 0.005);
    }
    EXPECT_GT(read, 10);
}

// An opened DA 84 file saved as DA 84 keeps its short texts, units, titles and
// long texts; only the bid export writes the lean bid.
TEST(GaebRoundTrip, SavedBidKeepsItsTexts)
{
    std::string dir = MakeTempDir();
    auto doc = LoadGaebFile(FixturePath("xml/BidWithTexts.X84"));
    auto back = SaveAndLoad(*doc, dir + "/saved.X84");
    EXPECT_EQ(Describe(*back, false), Describe(*doc, false));
    const TGaebItem& pos = *back->Items[0]->Children[0];
    EXPECT_EQ(S8(back->Items[0]->Kurztext), "Rohbau");
    EXPECT_EQ(S8(pos.Kurztext), "Beton");
    EXPECT_EQ(S8(pos.ME), "m3");
    EXPECT_EQ(TextShape(pos.Langtext), "{0}Beton C25/30 liefern und einbauen.\n");

    auto bid = SaveAndLoad(*doc, dir + "/bid.X84", wmAngebot);
    EXPECT_EQ(bid->Items[0]->Kurztext, u"");
    EXPECT_EQ(bid->Items[0]->Children[0]->ME, u"");
    EXPECT_NEAR(bid->Total(), 1000, 1e-9);

    // A real bid without texts stays valid against its schema when saved.
    const std::string bvbs = "gaeb-corpus/benjaminarndtba1-cell+LVGenerator/docs/certification/"
                             "Pruefdatei-3.3-AVA-X84_unzipped/BVBS_Pruefdatei GAEB DA XML 3.3 - AVA - V 11 06 2021.X84";
    if (SharedAvailable(bvbs)) {
        auto real = LoadGaebFile(SharedPath(bvbs));
        SaveGaebFile(*real, dir + "/bvbs.X84", wmSave, TestStamp);
        const std::string result = ValidateXml(dir + "/bvbs.X84");
        EXPECT_TRUE(result.empty() || result == "skip") << result;
    }
}

// GAEB 2000 long texts align with TABs and runs of blanks; written as DA XML,
// whose reader folds blanks, they come back with their TABs and the width of
// every run of blanks (a blank after a blank as a no-break space).
TEST(GaebRoundTrip, TabsAndBlankRunsOfLongTextsSurviveXml)
{
    std::string dir = MakeTempDir();
    auto doc = LoadGaebFile(FixturePath("p2000/tabs_and_blanks.p83"));
    const std::vector<std::u16string> read {u"Breite:\t2,00 m", u"Höhe:  zwei   Blanks\t\tEnde", u"   eingerückt"};
    const std::vector<std::u16string> viaXml {
        u"Breite:\t2,00 m", u"Höhe: \u00A0zwei \u00A0\u00A0Blanks\t\tEnde", u" \u00A0\u00A0eingerückt"};
    auto lines = [](const TGaebDoc& D) {
        std::vector<std::u16string> out;
        for (const TRichPara& p : D.Items[0]->Langtext.Paras())
            out.push_back(p.PlainText());
        return out;
    };
    ASSERT_EQ(lines(*doc), read);
    auto xml = SaveAndLoad(*doc, dir + "/lv.X83");
    EXPECT_EQ(lines(*xml), viaXml);
    // Back in GAEB 2000 and in XML again nothing changes any more.
    EXPECT_EQ(lines(*SaveAndLoad(*xml, dir + "/lv.P83")), viaXml);
    EXPECT_EQ(lines(*SaveChain(*xml, dir + "/again", "X83 X83")), viaXml);
}
