// The block syntax of GAEB 2000 files: "#begin[Name]" and "#end[Name]" lines
// nest blocks, "[Key]value[end]" lines hold values. A value without "[end]" on
// its own line continues on the following lines up to the next "[end]".

#include "read/GaebP2000.h"

#include "read/ReadLimits.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr std::u16string_view kBegin = u"#begin[";
constexpr std::u16string_view kEnd = u"#end[";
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

// Fast scans over UTF-16 text, four code units per 64-bit word. A word is
// only looked at unit by unit when it may hold what is searched; the tests
// can report a lane wrongly only above a lane that really matches.
constexpr std::uint64_t kLaneOnes = 0x0001000100010001ull;
constexpr std::uint64_t kLaneHigh = 0x8000800080008000ull;

std::uint64_t LoadWord(const char16_t* P)
{
    std::uint64_t w;
    std::memcpy(&w, P, sizeof w);
    return w;
}

// Some lane is below N (N at most 0x8000).
bool WordHasBelow(std::uint64_t W, std::uint16_t N)
{
    return ((W - kLaneOnes * N) & ~W & kLaneHigh) != 0;
}

bool WordHasUnit(std::uint64_t W, char16_t C)
{
    const std::uint64_t x = W ^ (kLaneOnes * C);
    return ((x - kLaneOnes) & ~x & kLaneHigh) != 0;
}

// First CR or LF from P on, or E.
const char16_t* FindLineBreak(const char16_t* P, const char16_t* E)
{
    while (E - P >= 4 && !WordHasBelow(LoadWord(P), u'\r' + 1))
        P += 4;
    while (P < E && *P != u'\r' && *P != u'\n')
        ++P;
    return P;
}

// Position of "[end]" in S (exact letter case), or npos.
std::size_t FindValueEnd(std::u16string_view S)
{
    const char16_t* const begin = S.data();
    const char16_t* const end = begin + S.size();
    const char16_t* p = begin;
    while (end - p >= 5) {
        if (end - p >= 8 && !WordHasUnit(LoadWord(p), u'[')) {
            p += 4;
            continue;
        }
        if (p[0] == u'[' && p[1] == u'e' && p[2] == u'n' && p[3] == u'd' && p[4] == u']')
            return static_cast<std::size_t>(p - begin);
        ++p;
    }
    return std::u16string_view::npos;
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
        const char16_t* p = FindLineBreak(FPos, FEnd);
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

    // Blocks left out by the nesting limit.
    std::size_t SkippedBlocks() const { return FSkippedBlocks; }

    std::unique_ptr<TP2Node> Parse()
    {
        auto root = std::make_unique<TP2Node>(std::u16string(), nullptr);
        FCur = root.get();
        FKeyStack.emplace_back();
        std::u16string_view line;
        while (FLines.Next(line)) {
            line = TrimLeftView(line);
            if (StartsTextAscii(line, kBegin))
                BeginBlock(line.substr(kBegin.size()));
            else if (StartsTextAscii(line, kEnd))
                EndBlock();
            else if (!line.empty() && line[0] == u'[')
                ReadKey(line);
        }
        // Blocks left open at the end of the text keep their keys too.
        while (FCur->Parent)
            EndBlock();
        StoreKeys();
        return root;
    }

private:
    void BeginBlock(std::u16string_view AfterMarker)
    {
        // Past the limit a block is only counted; its lines are still read,
        // so that its values and block lines do not leak into the blocks around it.
        if (FSkipDepth > 0 || FDepth >= static_cast<std::size_t>(MaxBlockDepth)) {
            ++FSkipDepth;
            ++FSkippedBlocks;
            return;
        }
        const std::size_t close = AfterMarker.find(u']');
        std::u16string_view name = close == std::u16string_view::npos ? std::u16string_view() : AfterMarker.substr(0, close);
        auto node = std::make_unique<TP2Node>(std::u16string(name), FCur);
        TP2Node* added = node.get();
        FCur->Children.push_back(std::move(node));
        FCur = added;
        ++FDepth;
        if (FDepth == FKeyStack.size())
            FKeyStack.emplace_back();
    }

    void EndBlock()
    {
        if (FSkipDepth > 0) {
            --FSkipDepth;
            return;
        }
        if (!FCur->Parent)
            return;
        StoreKeys();
        FCur = FCur->Parent;
        --FDepth;
    }

    // The keys of a block are gathered in a buffer kept per nesting depth and
    // handed to the block in one exactly sized list when it closes, instead of
    // growing every block's list step by step.
    void StoreKeys()
    {
        TKeys& pending = FKeyStack[FDepth];
        FCur->Keys.reserve(pending.size());
        for (auto& kv : pending)
            FCur->Keys.push_back(std::move(kv));
        pending.clear();
    }

    void ReadKey(std::u16string_view Line)
    {
        const std::size_t close = Line.find(u']');
        if (close == std::u16string_view::npos)
            return;
        std::u16string key(Line.substr(1, close - 1));
        const std::u16string_view rest = Line.substr(close + 1);
        const std::size_t end = FindValueEnd(rest);
        if (FSkipDepth > 0) {
            if (end == std::u16string_view::npos)
                ReadValueLines(rest);
            return;
        }
        if (end != std::u16string_view::npos) {
            FKeyStack[FDepth].emplace_back(std::move(key), std::u16string(rest.substr(0, end)));
            return;
        }
        FKeyStack[FDepth].emplace_back(std::move(key), ReadValueLines(rest));
    }

    // Gathers a value that spans lines. Continuation lines lose their
    // indentation; a line break is only put between non-empty gathered text
    // and the next line, so leading empty lines vanish. A first pass over the
    // lines finds the value's size, so it is built once at that size: a value
    // may be as long as the file.
    std::u16string ReadValueLines(std::u16string_view First)
    {
        std::size_t size = First.size();
        TLineReader probe = FLines;
        std::u16string_view line;
        while (probe.Next(line)) {
            line = TrimLeftView(line);
            const std::size_t end = FindValueEnd(line);
            if (end == 0)
                break;
            if (size > 0)
                size += kCrLf.size();
            if (end != std::u16string_view::npos) {
                size += end;
                break;
            }
            size += line.size();
        }

        std::u16string value;
        value.reserve(size);
        value.assign(First);
        while (FLines.Next(line)) {
            line = TrimLeftView(line);
            const std::size_t end = FindValueEnd(line);
            if (end == 0)
                break;
            if (!value.empty())
                value += kCrLf;
            if (end != std::u16string_view::npos) {
                value += line.substr(0, end);
                break;
            }
            value += line;
        }
        return value;
    }

    using TKeys = std::vector<std::pair<std::u16string, std::u16string>>;

    TLineReader FLines;
    TP2Node* FCur = nullptr;
    std::size_t FDepth = 0;        // nesting depth of FCur; 0 for the root
    std::size_t FSkipDepth = 0;    // open blocks past MaxBlockDepth
    std::size_t FSkippedBlocks = 0;
    std::vector<TKeys> FKeyStack;  // keys not yet handed to the open block at each depth
};

} // namespace

std::unique_ptr<TP2Node> ParseP2000(std::u16string_view Text, std::vector<std::u16string>* Warnings)
{
    TP2Parser parser(Text);
    std::unique_ptr<TP2Node> root = parser.Parse();
    if (Warnings && parser.SkippedBlocks() > 0)
        Warnings->push_back(BlockDepthWarning(parser.SkippedBlocks()));
    return root;
}
