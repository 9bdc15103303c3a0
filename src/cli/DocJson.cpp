/*
 * Turns a TGaebDoc into TJson values and prints them. DocToJson gives the whole document with its
 * item tree and rich texts, while DocInfoJson gives the same header and totals keys with counts,
 * gross total and bidder data instead of the items. DumpJson prints any such value with two spaces
 * of indent per level, floating numbers in shortest form and non-finite numbers as null.
 */
#include "DocJson.h"

#include "DocStats.h"
#include "model/RichPicture.h"
#include "read/GaebCodepage.h"
#include "write/GaebEncode.h"

#include <charconv>
#include <cmath>

namespace {

TJson Str(std::u16string_view S)
{
    return U16ToUtf8(S);
}

TJson Strings(const std::vector<std::u16string>& List)
{
    TJson a = TJson::array();
    for (const auto& s : List)
        a.push_back(Str(s));
    return a;
}

// A text complement: its kind, label, parts as plain lines, and whether the
// bidder still has to fill it.
TJson ComplementJson(const TTextComplement& C)
{
    // The parts of a complement are flattened to plain text with ParasToPlain; "Open" comes from
    // IsOpen.
    return TJson{{"Kind", C.Kind == ckBidder ? "ckBidder" : "ckOwner"}, {"MarkLbl", Str(C.MarkLbl)},
        {"Caption", Str(ParasToPlain(C.Caption))}, {"Body", Str(ParasToPlain(C.Body))},
        {"Tail", Str(ParasToPlain(C.Tail))}, {"Empty", C.Empty}, {"Open", C.IsOpen()}};
}

TJson ParaJson(const TRichPara& P)
{
    TJson j = TJson::object();
    if (P.IsImage()) {
        const TRichImage& picture = *P.Image;
        // Any kind that is neither PNG nor GIF is named "ikJpeg".
        j["ImgKind"] = picture.Kind == ikPng ? "ikPng" : picture.Kind == ikGif ? "ikGif" : "ikJpeg";
        j["ImgType"] = Str(ImageMimeType(picture.Kind));
        j["ImgW"] = static_cast<double>(picture.W);
        j["ImgH"] = static_cast<double>(picture.H);
        // The pixel size as the picture's header gives it; null when it cannot be read.
        int pxW = 0, pxH = 0;
        const bool sized = PicturePixelSize(picture.Kind, picture.Data, pxW, pxH);
        j["PxW"] = sized ? TJson(pxW) : TJson(nullptr);
        j["PxH"] = sized ? TJson(pxH) : TJson(nullptr);
        // Only the size of the picture data is given, never the data itself.
        j["ImgBytes"] = picture.Data.size();
        return j;
    }
    TJson runs = TJson::array();
    for (const TRun& r : P.Runs) {
        TJson style = TJson::array();
        if (r.Style.Has(rsBold))
            style.push_back("rsBold");
        if (r.Style.Has(rsItalic))
            style.push_back("rsItalic");
        if (r.Style.Has(rsUnderline))
            style.push_back("rsUnderline");
        TJson run{{"Text", Str(r.Text)}, {"Style", std::move(style)}};
        // "Compl" is present only for a run that carries a complement.
        if (r.Compl)
            run["Compl"] = ComplementJson(*r.Compl);
        runs.push_back(std::move(run));
    }
    j["Runs"] = std::move(runs);
    return j;
}

TJson ParasJson(const TRichText& Paras)
{
    TJson a = TJson::array();
    for (const TRichPara& p : Paras)
        a.push_back(ParaJson(p));
    return a;
}

// Null instead of 0 keeps "no value" apart from a value of zero.
TJson NumberOrNull(bool Has, double V)
{
    return Has ? TJson(V) : TJson(nullptr);
}

const char* KindName(TGaebItemKind K)
{
    switch (K) {
    case gkBereich: return "gkBereich";
    case gkPosition: return "gkPosition";
    // Breaks to the return below, so any value not named above also gives "gkHinweis".
    case gkHinweis: break;
    }
    return "gkHinweis";
}

TJson ItemJson(const TGaebItem& I)
{
    TJson j = TJson::object();
    j["Kind"] = KindName(I.Kind);
    j["OZ"] = Str(I.OZ);
    j["OZRaw"] = Str(I.OZRaw);
    j["Kurztext"] = Str(I.Kurztext);
    j["Langtext"] = ParasJson(*I.Langtext.Peek());
    j["Menge"] = NumberOrNull(I.HasMenge, I.Menge);
    j["ME"] = Str(I.ME);
    j["EP"] = NumberOrNull(I.HasEP, I.EP);
    j["GP"] = NumberOrNull(I.HasGP, I.GP);
    double pos = 0;
    // Null when the item has no position total.
    bool hasPos = I.PosTotal(pos);
    j["PosTotal"] = NumberOrNull(hasPos, pos);
    j["Total"] = I.Total();
    j["Bedarf"] = Str(I.Bedarf);
    j["BedarfRaw"] = Str(I.BedarfRaw);
    j["PosLabel"] = Str(I.PosLabel);
    j["Excluded"] = I.Excluded;
    TJson children = TJson::array();
    for (const auto& c : I.Children)
        children.push_back(ItemJson(*c));
    j["Children"] = std::move(children);
    return j;
}

// The keys every document view starts with.
void HeaderInto(const TGaebDoc& Doc, TJson& j)
{
    j["FileFormat"] = Str(FileFormatName(Doc.FileFormat));
    j["SourceFormat"] = Str(Doc.SourceFormat);
    j["DP"] = Str(Doc.DP);
    j["DPName"] = Str(DPName(Doc.DP));
    j["ProgSystem"] = Str(Doc.ProgSystem);
    j["PrjName"] = Str(Doc.PrjName);
    j["PrjBez"] = Str(Doc.PrjBez);
    j["LVName"] = Str(Doc.LVName);
    j["LVBez"] = Str(Doc.LVBez);
    j["LVDatum"] = Str(Doc.LVDatum);
    j["Waehrung"] = Str(Doc.Waehrung);
    j["VergNr"] = Str(Doc.VergNr);
}

void TailInto(const TGaebDoc& Doc, TJson& j)
{
    j["Lens"] = Doc.Lens;
    j["UStSatz"] = Doc.UStSatz;
    j["HasPrices"] = Doc.HasPrices();
    j["Total"] = Doc.Total();
}

// std::to_chars gives the shortest form that reads back to the same double: 0.1 prints "0.1", not
// "0.10000000000000001".
std::string ShortestDouble(double V)
{
    // JSON has no NaN or infinity, so these print as null.
    if (!std::isfinite(V))
        return "null";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, V);
    return std::string(buf, res.ptr);
}

// Indent is the column of the closing bracket; members stand two spaces further in, and each
// nested value is printed at that depth.
void Dump(const TJson& J, int Indent, std::string& Out)
{
    const std::string pad(static_cast<std::size_t>(Indent + 2), ' ');
    const std::string closePad(static_cast<std::size_t>(Indent), ' ');
    switch (J.type()) {
    case TJson::value_t::object: {
        if (J.empty()) {
            Out += "{}";
            return;
        }
        Out += "{\n";
        bool first = true;
        for (auto it = J.begin(); it != J.end(); ++it) {
            if (!first)
                Out += ",\n";
            first = false;
            Out += pad;
            // The key is printed as a JSON string so quotes and control characters in it are
            // escaped.
            Out += TJson(it.key()).dump();
            Out += ": ";
            Dump(it.value(), Indent + 2, Out);
        }
        Out += "\n" + closePad + "}";
        return;
    }
    case TJson::value_t::array: {
        if (J.empty()) {
            Out += "[]";
            return;
        }
        Out += "[\n";
        bool first = true;
        for (const auto& e : J) {
            if (!first)
                Out += ",\n";
            first = false;
            Out += pad;
            Dump(e, Indent + 2, Out);
        }
        Out += "\n" + closePad + "]";
        return;
    }
    case TJson::value_t::number_float:
        // Only floating numbers go through ShortestDouble; integers and the other scalars take the
        // default branch.
        Out += ShortestDouble(J.get<double>());
        return;
    default:
        // The replace handler puts a replacement character for invalid UTF-8 instead of throwing.
        Out += J.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
        return;
    }
}

} // namespace

TJson DocToJson(const TGaebDoc& Doc)
{
    TJson j = TJson::object();
    HeaderInto(Doc, j);
    j["AGAdresse"] = Strings(Doc.AGAdresse);
    j["Vorbemerkungen"] = ParasJson(Doc.Vorbemerkungen);
    TailInto(Doc, j);
    TJson items = TJson::array();
    for (const auto& i : Doc.Items)
        items.push_back(ItemJson(*i));
    j["Items"] = std::move(items);
    return j;
}

TJson DocInfoJson(const TGaebDoc& Doc)
{
    TJson j = TJson::object();
    HeaderInto(Doc, j);
    TailInto(Doc, j);
    TDocStats stats = CountItems(Doc);
    j["Bereiche"] = stats.Bereiche;
    j["Positionen"] = stats.Positionen;
    j["Hinweise"] = stats.Hinweise;
    j["PositionenOhneEP"] = stats.PositionenOhneEP;
    // The gross total as GrossTotal computes it, beside the net "Total" from TailInto.
    j["Brutto"] = GrossTotal(Doc);
    // The bidder of a bid file; empty texts in a tender.
    j["Bieter"] = TJson{{"Name1", Str(Doc.BieterName1)}, {"Name2", Str(Doc.BieterName2)},
        {"Strasse", Str(Doc.BieterStrasse)}, {"PLZ", Str(Doc.BieterPLZ)}, {"Ort", Str(Doc.BieterOrt)}};
    return j;
}

std::string DumpJson(const TJson& J)
{
    std::string out;
    Dump(J, 0, out);
    // The output ends with a newline, as a terminal line needs.
    out += '\n';
    return out;
}
