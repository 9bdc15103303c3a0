// The GAEB 2000 form of the synthetic LV: a DA 83 tender as AVA programs
// write it, Windows-1252 with CR LF, long texts as RTF spread over lines.

#include "common/LvGenerator.h"

#include "read/GaebCodepage.h"

#include <charconv>
#include <cstdio>

namespace {

std::string IntText(std::size_t V)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, V);
    return std::string(buf, ec == std::errc() ? end : buf);
}

std::string IntText(int V)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, V);
    return std::string(buf, ec == std::errc() ? end : buf);
}

constexpr std::string_view kRtfHead = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}";

class TP2000Sink : public TLvSink {
public:
    // Reserves the target plus an eighth plus 64 KiB, so the buffer rarely has to grow. An
    // 8,000,000-byte target reserves 9,065,536 bytes.
    explicit TP2000Sink(std::size_t TargetBytes) { FOut.reserve(TargetBytes + TargetBytes / 8 + 65536); }

    std::string Take() { return std::move(FOut); }

    void BeginLv(const TSynthLvInfo& Info) override
    {
        // Kept for RawOZ, which pads each OZ part to these widths.
        FLens = Info.Lens;
        Line(0, "#begin[GAEB]");
        Line(1, "#begin[GAEBInfo]");
        Key(2, "Version", "1.2");
        Key(2, "VersMon", "11");
        Key(2, "VersJahr", "2001");
        Key(2, "Datum", Info.Datum);
        Key(2, "ProgSystem", "brisolt_gen");
        Key(2, "Zeichensatz", "ANSI");
        Line(1, "#end[GAEBInfo]");
        Line(1, "#begin[PrjInfo]");
        Key(2, "Name", Info.PrjName);
        Key(2, "Bez", Info.PrjBez);
        Key(2, "Wae", "EUR");
        Line(1, "#end[PrjInfo]");
        Line(1, "#begin[Vergabe]");
        Key(2, "DP", "83");
        Line(2, "#begin[LV]");
        Line(3, "#begin[LVInfo]");
        Key(4, "Name", Info.PrjName);
        Key(4, "Bez", Info.LVBez);
        Key(4, "Datum", Info.Datum);
        for (std::size_t i = 0; i < FLens.size(); ++i) {
            Line(4, "#begin[LVGlied]");
            // Only the last width is the position part. With Lens {2,2,2,2,4} this gives four
            // LVStufe entries and one Position entry.
            Key(4, "Typ", i + 1 < FLens.size() ? "LVStufe" : "Position");
            Key(4, "Laenge", IntText(FLens[i]));
            Line(4, "#end[LVGlied]");
        }
        Line(3, "#end[LVInfo]");
        // Ranges begin at this depth, inside the LV block.
        FDepth = 3;
    }

    void BeginRange(const TSynthRange& Range) override
    {
        Line(FDepth, "#begin[LVBereich]");
        Key(FDepth + 1, "OZ", RawOZ(Range.OZParts, 0));
        Key(FDepth + 1, "Bez", Range.Bez);
        // Raised after the range opens, so its content is indented one level deeper. EndRange
        // lowers it again before writing the closing line, so each begin and end line up.
        ++FDepth;
    }

    void EndRange() override
    {
        --FDepth;
        Line(FDepth, "#end[LVBereich]");
    }

    void AddPosition(const TSynthPosition& Pos) override
    {
        const int d = FDepth + 1;
        Line(FDepth, "#begin[Position]");
        Key(d, "OZ", RawOZ(Pos.OZParts, Pos.Index));
        Key(d, "Menge", GermanNumber(Pos.Menge));
        Key(d, "ME", Pos.ME);
        if (Pos.Bedarf)
            Key(d, "Bedarf", "E");
        // The group number and serial are written only for positions that belong to an alternative
        // group.
        if (Pos.AltGroup != 0) {
            Key(d, "ZZGruppeNr", IntText(Pos.AltGroup));
            Key(d, "ZZLfdNr", IntText(Pos.AltSerial));
        }
        Texts(d, Pos.Kurztext, Pos.Langtext);
        Line(FDepth, "#end[Position]");
    }

    void AddRemark(const TSynthRemark& Remark) override
    {
        Line(FDepth, "#begin[Hinweis]");
        Texts(FDepth + 1, Remark.Kurztext, Remark.Langtext);
        Line(FDepth, "#end[Hinweis]");
    }

    void EndLv() override
    {
        Line(2, "#end[LV]");
        Line(1, "#end[Vergabe]");
        Line(0, "#end[GAEB]");
    }

    std::size_t Size() const override { return FOut.size(); }

private:
    void Indent(int Depth) { FOut.append(static_cast<std::size_t>(Depth), ' '); }

    void Line(int Depth, std::string_view Text)
    {
        Indent(Depth);
        FOut += Text;
        FOut += "\r\n";
    }

    void Key(int Depth, std::string_view Name, std::string_view Utf8Value)
    {
        Indent(Depth);
        FOut += '[';
        FOut += Name;
        FOut += ']';
        // The value goes from UTF-8 to UTF-16 and then to Windows-1252 bytes.
        FOut += StringToCp1252(Utf8ToU16(Utf8Value));
        FOut += "[end]\r\n";
    }

    void Texts(int Depth, std::string_view Kurztext, const std::vector<TSynthPara>& Langtext)
    {
        Line(Depth, "#begin[Beschreibung]");
        Key(Depth + 1, "Kurztext", Kurztext);
        Indent(Depth + 1);
        FOut += "[Langtext]";
        // The RTF header sits on the same line as the key. Each paragraph then starts its own CR
        // LF line, and the closing brace ends the RTF group before [end].
        FOut += kRtfHead;
        for (const TSynthPara& para : Langtext) {
            FOut += "\r\n";
            Indent(Depth + 1);
            RtfPara(para);
        }
        FOut += "}[end]\r\n";
        Line(Depth, "#end[Beschreibung]");
    }

    void RtfPara(const TSynthPara& Para)
    {
        if (!Para.Cells.empty()) {
            FOut += "\\trowd\\trgaph70";
            for (std::size_t i = 1; i <= Para.Cells.size(); ++i)
                FOut += "\\cellx" + IntText(i * 3000);
            FOut += "\\pard\\intbl ";
            for (const std::string& cell : Para.Cells) {
                RtfText(cell);
                FOut += "\\cell ";
            }
            FOut += "\\row";
            // A table row ends with \row and therefore gets no \par.
            return;
        }
        FOut += "\\pard\\plain\\f0\\fs20 ";
        if (Para.Bullet)
            FOut += "{\\pntext\\f1\\'b7\\tab}\\fi-284\\li284 ";
        for (const TSynthRun& run : Para.Runs) {
            if (run.Bold || run.Italic) {
                // A run that is both bold and italic is written only as bold.
                FOut += run.Bold ? "{\\b " : "{\\i ";
                RtfText(run.Text);
                FOut += '}';
            } else {
                RtfText(run.Text);
            }
        }
        FOut += "\\par";
    }

    // Characters outside ASCII as \'hh of their Windows-1252 byte.
    void RtfText(std::string_view Utf8)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        for (char16_t c : Utf8ToU16(Utf8)) {
            // Backslashes and braces are escaped so that text cannot change the RTF structure.
            if (c == u'\\' || c == u'{' || c == u'}') {
                FOut += '\\';
                FOut += static_cast<char>(c);
            } else if (c < 0x80) {
                FOut += static_cast<char>(c);
            } else {
                const std::uint8_t b = CharToCp1252(c);
                FOut += "\\'";
                FOut += kHex[b >> 4];
                // The byte is written as two lowercase hex digits, so 0xE4 becomes \'e4.
                FOut += kHex[b & 15];
            }
        }
    }

    // Fixed-width parts with leading zeros, then the index letter.
    std::string RawOZ(const std::vector<int>& Parts, char Index) const
    {
        std::string oz;
        for (std::size_t i = 0; i < Parts.size(); ++i) {
            const std::string digits = IntText(Parts[i]);
            // Parts beyond the known widths get width 0.
            const auto width = static_cast<std::size_t>(i < FLens.size() ? FLens[i] : 0);
            if (digits.size() < width)
                oz.append(width - digits.size(), '0');
            oz += digits;
        }
        if (Index)
            oz += Index;
        return oz;
    }

    static std::string GermanNumber(double V)
    {
        char buf[32];
        // Always three decimals, with a comma instead of the point and no thousands separator. For
        // example, 1234.5 gives "1234,500". If to_chars fails, the result is empty.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::fixed, 3);
        std::string s(buf, ec == std::errc() ? end : buf);
        for (char& c : s)
            if (c == '.')
                c = ',';
        return s;
    }

    std::string FOut;
    std::vector<int> FLens;
    int FDepth = 0;
};

} // namespace

std::string GenerateP2000(std::size_t TargetBytes, unsigned Seed)
{
    TP2000Sink sink(TargetBytes);
    GenerateLv(sink, TargetBytes, Seed);
    // Moves the buffer out, which leaves the sink empty.
    return sink.Take();
}
