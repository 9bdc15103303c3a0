/*
 * Two floor parsers share only TFloorCounts. The XML one lets pugixml load the file and then walks
 * the DOM without recursion. The GAEB 2000 one maps every byte through a cached Windows-1252 table
 * into UTF-16 and feeds the text to TLineScan. When a value runs past its line, the continuation
 * lines are pulled from the same scanner, so they are never classified as key or block lines.
 */
#include "common/ParseFloor.h"

#include "model/FileSystem.h"
#include "read/GaebCodepage.h"

#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <string_view>

namespace {

std::u16string DecodeWindows1252(std::string_view Bytes)
{
    // Built on the first call only; each byte maps to exactly one UTF-16 unit, so the text has as
    // many units as the file has bytes.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = Cp1252ToChar(static_cast<std::uint8_t>(b));
        return t;
    }();
    std::u16string text(Bytes.size(), u'\0');
    for (std::size_t i = 0; i < Bytes.size(); ++i)
        text[i] = table[static_cast<unsigned char>(Bytes[i])];
    return text;
}

// Only S is lowered, A–Z by adding 32; Prefix must already be lower-case ASCII, so "#BEGIN["
// matches u"#begin[".
bool StartsAsciiNoCase(std::u16string_view S, std::u16string_view Prefix)
{
    if (S.size() < Prefix.size())
        return false;
    for (std::size_t i = 0; i < Prefix.size(); ++i) {
        char16_t c = S[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        if (c != Prefix[i])
            return false;
    }
    return true;
}

// Position of "[end]" in S, or npos.
std::size_t FindEnd(std::u16string_view S)
{
    // The bound keeps the five-unit window inside S; an S shorter than 5 gives npos.
    for (std::size_t i = 0; i + 5 <= S.size(); ++i)
        if (S[i] == u'[' && S[i + 1] == u'e' && S[i + 2] == u'n' && S[i + 3] == u'd' && S[i + 4] == u']')
            return i;
    return std::u16string_view::npos;
}

class TLineScan {
public:
    explicit TLineScan(std::u16string_view Text) : FText(Text) {}

    // The next line without its indentation; false at the end of the text.
    bool Next(std::u16string_view& Line)
    {
        if (FPos >= FText.size())
            return false;
        std::size_t end = FPos;
        while (end < FText.size() && FText[end] != u'\r' && FText[end] != u'\n')
            ++end;
        std::size_t start = FPos;
        // Every unit up to space counts as indentation, tabs included; trailing blanks stay in the
        // line.
        while (start < end && FText[start] <= u' ')
            ++start;
        Line = FText.substr(start, end - start);
        // CR LF is stepped over as one break, a lone CR or LF as one; after a trailing break FPos
        // reaches the end, so no empty last line is reported.
        FPos = end + (end + 1 < FText.size() && FText[end] == u'\r' && FText[end + 1] == u'\n' ? 2 : 1);
        return true;
    }

private:
    std::u16string_view FText;
    std::size_t FPos = 0;
};

} // namespace

TFloorCounts XmlParseFloor(const std::string& FileName)
{
    TFloorCounts counts;
    pugi::xml_document doc;
    // parse_ws_pcdata keeps whitespace-only text, so the indentation between elements is counted
    // as nodes; a failed load returns all zeros.
    if (!doc.load_file(FileName.c_str(), pugi::parse_default | pugi::parse_ws_pcdata))
        return counts;
    pugi::xml_node n = doc.first_child();
    // Descend to the first child, otherwise climb until a node has a next sibling; climbing past
    // the top leaves n null and ends the walk.
    while (n) {
        ++counts.Nodes;
        counts.TextUnits += std::strlen(n.name()) + std::strlen(n.value());
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            counts.TextUnits += std::strlen(a.name()) + std::strlen(a.value());
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return counts;
}

TFloorCounts P2000ParseFloor(const std::string& FileName)
{
    TFloorCounts counts;
    const std::u16string text = DecodeWindows1252(ReadWholeFile(FileName));
    TLineScan lines(text);
    std::u16string_view line;
    while (lines.Next(line)) {
        if (StartsAsciiNoCase(line, u"#begin[") || StartsAsciiNoCase(line, u"#end[")) {
            ++counts.Nodes;
            continue;
        }
        if (line.empty() || line[0] != u'[')
            continue;
        const std::size_t close = line.find(u']');
        if (close == std::u16string_view::npos)
            continue;
        ++counts.Keys;
        std::u16string_view rest = line.substr(close + 1);
        // A value without "[end]" on its line goes on up to the line that holds one.
        for (;;) {
            const std::size_t end = FindEnd(rest);
            // Only units before "[end]" count: "[Kurztext]Wand[end]" leaves "Wand[end]" and adds
            // 4.
            counts.TextUnits += end == std::u16string_view::npos ? rest.size() : end;
            // A value that never closes consumes the rest of the file, each line counted whole.
            if (end != std::u16string_view::npos || !lines.Next(rest))
                break;
        }
    }
    return counts;
}
