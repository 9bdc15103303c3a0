#include "write/GaebWriter.h"

#include "model/GaebError.h"
#include "read/GaebReader.h"
#include "read/GaebXmlReader.h"
#include "support/TestSupport.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A text's paragraphs as they survive both text forms: pictures left out,
// whitespace runs folded (XML markup folds them), neighbouring runs of one
// style joined, blank paragraphs at both ends dropped.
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
                bool blank = c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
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

// Everything a round trip must keep, one line per item. Without Texts the
// short and long texts and units are left out (a DA 84 file has no place for
// them). Units and names are cut to the length the schema allows.
void Describe(const std::vector<std::unique_ptr<TGaebItem>>& Items, int Depth, std::string& Out, bool Texts)
{
    for (const auto& i : Items) {
        double total = 0;
        bool hasTotal = i->PosTotal(total);
        Out += std::string(static_cast<std::size_t>(2 * Depth), ' ') + std::to_string(i->Kind) + " OZ=" + S8(i->OZ)
            + (Texts ? " K=" + S8(i->Kurztext) + " ME=" + S8(i->ME.substr(0, 4)) : std::string()) + " M=" + Num(i->HasMenge, i->Menge)
            + " EP=" + Num(i->HasEP, i->EP) + " PT=" + Num(hasTotal && i->Kind == gkPosition, total) + " B="
            + S8(i->Bedarf) + " L=" + S8(i->PosLabel) + " X=" + std::to_string(i->Excluded) + " T="
            + Num(true, i->Total()) + "\n";
        if (Texts)
            Out += TextShape(i->Langtext);
        Describe(i->Children, Depth + 1, Out, Texts);
    }
}

std::string Describe(const TGaebDoc& Doc, bool Texts = true, bool Names = true)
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
    Describe(Doc.Items, 0, out, Texts);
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
        std::istringstream chain(c.Chain);
        std::string ext;
        std::unique_ptr<TGaebDoc> cur;
        int n = 0;
        while (chain >> ext)
            cur = SaveAndLoad(cur ? *cur : *c.Source, dir + "/c" + std::to_string(n++) + "." + ext);
        EXPECT_EQ(Describe(*cur), expected);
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
        std::istringstream steps(chain);
        std::string ext;
        std::unique_ptr<TGaebDoc> cur;
        int n = 0;
        while (steps >> ext)
            cur = SaveAndLoad(cur ? *cur : *made, dir + "/amp" + std::to_string(n++) + "." + ext);
        EXPECT_EQ(S8(cur->PrjName), "Müller & Söhne");
        EXPECT_EQ(cur->LVBez, u"R&D");
        EXPECT_EQ(cur->VergNr, u"A&B-1");
        EXPECT_EQ(cur->AGAdresse, made->AGAdresse);
    }
    SaveGaebFile(*made, dir + "/amp.P83", wmSave, TestStamp);
    EXPECT_NE(ReadTextFile(dir + "/amp.P83").find("[Name]M\xFCller &#38; S\xF6hne[end]"), std::string::npos);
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
        const std::string expected = Describe(*doc, phase != "84", false);
        // Raw markup of an invalid source file is carried over as it is.
        const bool sourceValid = !IsXmlFileName(file) || ValidateXml(file).empty();
        for (const std::string& ext : {"P" + phase, "X" + phase}) {
            std::string out = dir + "/f" + std::to_string(n++) + "." + ext;
            auto back = SaveAndLoad(*doc, out);
            EXPECT_EQ(Describe(*back, phase != "84", false), expected) << ext;
            // Unchanged texts come back byte for byte in their source format.
            if ((ext[0] == 'X') == (doc->FileFormat == gfXml) && phase != "84") {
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
