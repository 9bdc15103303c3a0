// The block syntax of GAEB 2000 files: "#begin[Name]" and "#end[Name]" lines
// nest blocks, "[Key]value[end]" lines hold values. A value without "[end]" on
// its own line continues on the following lines up to the next "[end]".

#include "read/GaebP2000.h"

#include <string>

namespace {

constexpr std::u16string_view kBegin = u"#begin[";
constexpr std::u16string_view kEnd = u"#end[";
constexpr std::u16string_view kValueEnd = u"[end]"; // exact letter case
constexpr std::u16string_view kCrLf = u"\r\n";

// Removes every leading character up to and including the blank (indentation,
// TABs, stray control characters).
std::u16string_view TrimLeftView(std::u16string_view S)
{
    std::size_t i = 0;
    while (i < S.size() && S[i] <= u' ')
        ++i;
    return S.substr(i);
}

// Walks the lines of a text as views into it. A line ends at CR LF, a lone CR
// or a lone LF; a line break at the very end opens no further line.
class TLineReader {
public:
    explicit TLineReader(std::u16string_view Text) : FPos(Text.data()), FEnd(Text.data() + Text.size()) {}

    bool Next(std::u16string_view& Line)
    {
        if (FPos >= FEnd)
            return false;
        const char16_t* p = FPos;
        while (p < FEnd && *p != u'\r' && *p != u'\n')
            ++p;
        Line = std::u16string_view(FPos, static_cast<std::size_t>(p - FPos));
        if (p < FEnd) {
            if (*p == u'\r' && p + 1 < FEnd && p[1] == u'\n')
                p += 2;
            else
                ++p;
        }
        FPos = p;
        return true;
    }

private:
    const char16_t* FPos;
    const char16_t* FEnd;
};

class TP2Parser {
public:
    explicit TP2Parser(std::u16string_view Text) : FLines(Text) {}

    std::unique_ptr<TP2Node> Parse()
    {
        auto root = std::make_unique<TP2Node>(std::u16string(), nullptr);
        FCur = root.get();
        std::u16string_view line;
        while (FLines.Next(line)) {
            line = TrimLeftView(line);
            if (StartsTextAscii(line, kBegin))
                BeginBlock(line.substr(kBegin.size()));
            else if (StartsTextAscii(line, kEnd)) {
                if (FCur->Parent)
                    FCur = FCur->Parent;
            } else if (!line.empty() && line[0] == u'[')
                ReadKey(line);
        }
        return root;
    }

private:
    void BeginBlock(std::u16string_view AfterMarker)
    {
        const std::size_t close = AfterMarker.find(u']');
        std::u16string_view name = close == std::u16string_view::npos ? std::u16string_view() : AfterMarker.substr(0, close);
        auto node = std::make_unique<TP2Node>(std::u16string(name), FCur);
        TP2Node* added = node.get();
        FCur->Children.push_back(std::move(node));
        FCur = added;
    }

    void ReadKey(std::u16string_view Line)
    {
        const std::size_t close = Line.find(u']');
        if (close == std::u16string_view::npos)
            return;
        std::u16string key(Line.substr(1, close - 1));
        const std::u16string_view rest = Line.substr(close + 1);
        const std::size_t end = rest.find(kValueEnd);
        if (end != std::u16string_view::npos) {
            FCur->Keys.emplace_back(std::move(key), std::u16string(rest.substr(0, end)));
            return;
        }
        FCur->Keys.emplace_back(std::move(key), ReadValueLines(rest));
    }

    // Gathers a value that spans lines. Continuation lines lose their
    // indentation; a line break is only put between non-empty gathered text
    // and the next line, so leading empty lines vanish.
    std::u16string ReadValueLines(std::u16string_view First)
    {
        FValue.assign(First);
        std::u16string_view line;
        while (FLines.Next(line)) {
            line = TrimLeftView(line);
            const std::size_t end = line.find(kValueEnd);
            if (end == 0)
                break;
            if (!FValue.empty())
                FValue += kCrLf;
            if (end != std::u16string_view::npos) {
                FValue += line.substr(0, end);
                break;
            }
            FValue += line;
        }
        // Copied out of the reused buffer so the stored value has no spare capacity.
        return FValue;
    }

    TLineReader FLines;
    TP2Node* FCur = nullptr;
    std::u16string FValue;
};

} // namespace

std::unique_ptr<TP2Node> ParseP2000(std::u16string_view Text)
{
    return TP2Parser(Text).Parse();
}
