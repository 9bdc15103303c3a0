// The GAEB 90 form of the synthetic LV: a D83 tender of 80-column records in
// code page 850, CR LF, long texts wrapped at 55 columns. Four range levels
// and the position fit the nine columns of the OZ as 2, 1, 1, 1 and 3 digits
// and an index letter. Long texts are plain (GAEB 90 has no bold or italic),
// list items start with "- ", table rows join their cells. Provisional and
// alternative positions are written as normal ones ("NNN").

#include "common/LvGenerator.h"

#include "read/Gaeb90.h"
#include "read/GaebCodepage.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

namespace {

constexpr std::size_t kTextWidth = 55;
constexpr std::array<int, 4> kLevelWidths = {2, 1, 1, 1};
constexpr int kPositionWidth = 3;

class TGaeb90Sink : public TLvSink {
public:
    explicit TGaeb90Sink(std::size_t TargetBytes)
    {
        FOut.reserve(TargetBytes + TargetBytes / 8 + 65536);
        const std::array<char16_t, 256>& chars = Gaeb90Chars(850);
        for (int b = 0x80; b < 256; ++b)
            FBytes.emplace(chars[static_cast<std::size_t>(b)], static_cast<char>(b));
    }

    std::string Take() { return std::move(FOut); }

    void BeginLv(const TSynthLvInfo& Info) override
    {
        Record("00", Fill(8) + "83L" + Fill(49) + "11234PPPI90");
        Record("01", Field(Info.LVBez, 40) + Info.Datum.substr(0, 6) + Info.Datum.substr(8, 2));
        Record("02", Info.PrjName);
        Record("03", "Stadt Musterstadt, Hochbauamt");
        Record("08", "EUR   Euro");
    }

    void BeginRange(const TSynthRange& Range) override
    {
        Record("11", OZ(Range.OZParts, 0) + "N    Titel");
        Record("12", Field(Range.Bez, 72));
        FOpen.push_back(Range.OZParts);
    }

    void EndRange() override
    {
        Record("31", OZ(FOpen.back(), 0));
        FOpen.pop_back();
    }

    void AddPosition(const TSynthPosition& Pos) override
    {
        char qty[16];
        std::snprintf(qty, sizeof qty, "%011lld", static_cast<long long>(Pos.Menge * 1000 + 0.5));
        Record("21", OZ(Pos.OZParts, Pos.Index) + "NNN" + Fill(9) + qty + Field(Pos.ME, 4));
        Record("25", Field(Pos.Kurztext, 72));
        Langtext(Pos.Langtext);
        ++FPositions;
    }

    void AddRemark(const TSynthRemark& Remark) override
    {
        Record("20", "");
        Record("26", "   " + Remark.Kurztext);
        Langtext(Remark.Langtext);
    }

    void EndLv() override
    {
        char count[8];
        std::snprintf(count, sizeof count, "%05zu", FPositions % 100000);
        Record("99", Fill(67) + count);
    }

    std::size_t Size() const override { return FOut.size(); }

private:
    static std::string Fill(std::size_t N) { return std::string(N, ' '); }

    static std::string Field(std::string Utf8, std::size_t Width)
    {
        std::u16string text = Utf8ToU16(Utf8);
        text.resize(Width, u' ');
        return U16ToUtf8(text);
    }

    // The nine OZ columns: each part right-aligned in its width, the index after the position.
    static std::string OZ(const std::vector<int>& Parts, char Index)
    {
        std::string oz;
        const std::size_t levels = std::min(Parts.size(), kLevelWidths.size());
        for (std::size_t i = 0; i < kLevelWidths.size(); ++i) {
            const auto width = static_cast<std::size_t>(kLevelWidths[i]);
            const std::string digits = i < levels ? std::to_string(Parts[i]) : "";
            oz += Fill(width - std::min(width, digits.size())) + digits.substr(0, width);
        }
        const std::string pos = Parts.size() > levels ? std::to_string(Parts[levels]) : "";
        oz += Fill(kPositionWidth - std::min<std::size_t>(kPositionWidth, pos.size())) + pos;
        oz += Index ? Index : ' ';
        return oz;
    }

    void Langtext(const std::vector<TSynthPara>& Paras)
    {
        for (const TSynthPara& para : Paras) {
            std::string text;
            if (!para.Cells.empty()) {
                for (const std::string& cell : para.Cells)
                    text += (text.empty() ? "" : "  ") + cell;
            } else {
                text = para.Bullet ? "- " : "";
                for (const TSynthRun& run : para.Runs)
                    text += run.Text;
            }
            Wrap(Utf8ToU16(text));
        }
    }

    // Lines of at most 55 characters, broken at blanks.
    void Wrap(std::u16string_view Text)
    {
        while (Text.size() > kTextWidth) {
            std::size_t cut = Text.rfind(u' ', kTextWidth);
            if (cut == std::u16string_view::npos || cut == 0)
                cut = kTextWidth;
            Record("26", "   " + U16ToUtf8(Text.substr(0, cut)));
            Text.remove_prefix(cut);
            while (!Text.empty() && Text.front() == u' ')
                Text.remove_prefix(1);
        }
        Record("26", "   " + U16ToUtf8(Text));
    }

    // Type and body (UTF-8) to 74 columns of code page 850, then the running number.
    void Record(std::string_view Type, std::string_view Body)
    {
        const std::size_t start = FOut.size();
        FOut += Type;
        for (char16_t c : Utf8ToU16(Body)) {
            if (FOut.size() - start == 74)
                break;
            if (c < 0x80) {
                FOut += static_cast<char>(c);
            } else {
                const auto b = FBytes.find(c);
                FOut += b == FBytes.end() ? '?' : b->second;
            }
        }
        FOut.append(74 - (FOut.size() - start), ' ');
        char no[8];
        std::snprintf(no, sizeof no, "%06zu", ++FRecords % 1000000);
        FOut += no;
        FOut += "\r\n";
    }

    std::string FOut;
    std::unordered_map<char16_t, char> FBytes; // code page 850 above ASCII
    std::vector<std::vector<int>> FOpen;
    std::size_t FRecords = 0;
    std::size_t FPositions = 0;
};

} // namespace

std::string GenerateGaeb90(std::size_t TargetBytes, unsigned Seed)
{
    TGaeb90Sink sink(TargetBytes);
    GenerateLv(sink, TargetBytes, Seed);
    return sink.Take();
}
