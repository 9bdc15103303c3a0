#include "read/Gaeb90.h"

#include "model/GaebError.h"
#include "read/GaebCodepage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The width of the text in a long-text record (columns 6-60) that writers
// wrap their lines at.
constexpr std::size_t kTextWidth = 55;

bool IsAsciiLetter(std::uint8_t B)
{
    return (B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z');
}

bool IsLatinLetter(char16_t C)
{
    return C >= 0x00C0 && C <= 0x024F && C != 0x00D7 && C != 0x00F7;
}

// Signs that German tenders write beside numbers and units.
bool IsTenderSign(char16_t C)
{
    switch (C) {
    case u'\u00B2': case u'\u00B3': case u'\u00B0': case u'\u00B1': case u'\u00A7': case u'\u00B5':
    case u'\u00BD': case u'\u00BC': case u'\u00BE': case u'\u00B7': case u'\u00D7': case u'\u00D8':
    case u'\u00F8': case u'\u03C6': case u'\u2265': case u'\u2264': case u'\u2248': case u'\u00A3':
    case u'\u00A2': case u'\u00B9': case u'\u00F7': case u'\u221A':
        return true;
    default:
        return false;
    }
}

// How well character C reads at its place: a letter within a word, a sign
// of measure, or something (box drawing, Greek) that a tender hardly holds.
int Plausibility(char16_t C, bool NextToLetter)
{
    if (IsLatinLetter(C) && NextToLetter)
        return 2;
    if (IsTenderSign(C))
        return 1;
    return IsLatinLetter(C) ? 0 : -1;
}

std::size_t FirstWordLength(std::u16string_view Line)
{
    const std::size_t blank = Line.find(u' ');
    return blank == std::u16string_view::npos ? Line.size() : blank;
}

} // namespace

const std::array<char16_t, 256>& Gaeb90Chars(int CodePage)
{
    struct TTable {
        std::array<char16_t, 256> Chars{};
        bool Known = false;
        explicit TTable(int Cp) { Known = SingleByteChars(Cp, Chars); }
    };
    static const TTable cp850(850);
    static const TTable cp437(437);
    const TTable& t = CodePage == 437 ? cp437 : cp850;
    if (!t.Known)
        throw EGaebError("Die Codepage " + std::to_string(CodePage) +
                         " der GAEB-90-Datei ist auf diesem System nicht verfügbar.");
    return t.Chars;
}

int Gaeb90CodePage(std::string_view Bytes)
{
    const std::array<char16_t, 256>& cp850 = Gaeb90Chars(850);
    const std::array<char16_t, 256>& cp437 = Gaeb90Chars(437);
    long score850 = 0;
    long score437 = 0;
    const auto* b = reinterpret_cast<const std::uint8_t*>(Bytes.data());
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
        // Nearly all of a file is ASCII: eight bytes at a time past it.
        while (i + 8 <= Bytes.size()) {
            std::uint64_t eight;
            std::memcpy(&eight, b + i, 8);
            if (eight & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= Bytes.size())
            break;
        if (b[i] < 0x80 || cp850[b[i]] == cp437[b[i]])
            continue;
        const bool nextToLetter = (i > 0 && (IsAsciiLetter(b[i - 1]) || b[i - 1] >= 0x80)) ||
                                  (i + 1 < Bytes.size() && (IsAsciiLetter(b[i + 1]) || b[i + 1] >= 0x80));
        score850 += Plausibility(cp850[b[i]], nextToLetter);
        score437 += Plausibility(cp437[b[i]], nextToLetter);
    }
    return score437 > score850 ? 437 : 850;
}

void Gaeb90LinesToParas(std::u16string_view Raw, TRichBuilder& Into)
{
    bool open = false;      // a paragraph has text that the next line may continue
    std::size_t before = 0; // length of the line before
    std::size_t pos = 0;
    while (pos <= Raw.size()) {
        std::size_t end = Raw.find(u'\n', pos);
        if (end == std::u16string_view::npos)
            end = Raw.size();
        std::u16string_view line = Raw.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == u'\r' || line.back() == u' '))
            line.remove_suffix(1);
        if (line.empty()) {
            if (open)
                Into.EndPara();
            Into.EndPara();
            open = false;
            continue;
        }
        const bool wrapped = open && line.front() != u' ' && before + 1 + FirstWordLength(line) > kTextWidth;
        if (open && !wrapped)
            Into.EndPara();
        if (wrapped)
            Into.AddText(u" ", {});
        Into.AddText(line, {});
        open = true;
        before = line.size();
    }
}
