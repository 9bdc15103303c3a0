// The block syntax of GAEB 2000 files: "#begin[Name]" and "#end[Name]" lines
// nest blocks, "[Key]value[end]" lines hold values. A value without "[end]" on
// its own line continues on the following lines up to the next "[end]".
//
// The parser reads UTF-16 text or, for the Windows-1252 files that most
// programs write, the file's bytes: every character the syntax looks at
// (line breaks, blanks, "#", "[", "]", letters) is ASCII and has the same code
// in both, so both give the same tree, and from bytes each name and value is
// decoded only as it is stored.

#include "read/GaebP2000.h"

#include "read/GaebCodepage.h"
#include "read/ReadLimits.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

// The text a name or value is stored as.
void AppendDecoded(std::u16string& Out, std::u16string_view S)
{
    Out += S;
}

void AppendDecoded(std::u16string& Out, std::string_view Cp1252)
{
    AppendCp1252(Out, Cp1252);
}

template <typename TChar>
std::u16string Decoded(std::basic_string_view<TChar> S)
{
    std::u16string out;
    out.reserve(S.size());
    AppendDecoded(out, S);
    return out;
}

// The line starts with the ASCII marker, ignoring letter case.
template <typename TChar>
bool StartsWithMarker(std::basic_string_view<TChar> Line, std::string_view Marker)
{
    if (Line.size() < Marker.size())
        return false;
    for (std::size_t i = 0; i < Marker.size(); ++i) {
        TChar c = Line[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<TChar>(c + 32);
        if (c != static_cast<TChar>(Marker[i]))
            return false;
    }
    return true;
}

constexpr std::string_view kBegin = "#begin[";
constexpr std::string_view kEnd = "#end[";

// Removes every leading character up to and including the blank (indentation,
// TABs, stray control characters).
template <typename TChar>
std::basic_string_view<TChar> TrimLeftView(std::basic_string_view<TChar> S)
{
    std::size_t i = 0;
    while (i < S.size() && static_cast<std::make_unsigned_t<TChar>>(S[i]) <= ' ')
        ++i;
    return S.substr(i);
}

// Fast scans, one 64-bit word of characters at a time (four UTF-16 units or
// eight bytes). A word is only looked at character by character when it may
// hold what is searched; the tests can report a lane wrongly only above a
// lane that really matches.
template <typename TChar>
struct TLanes {
    static constexpr std::size_t PerWord = sizeof(std::uint64_t) / sizeof(TChar);
    static constexpr std::uint64_t Ones = sizeof(TChar) == 1 ? 0x0101010101010101ull : 0x0001000100010001ull;
    static constexpr std::uint64_t High = Ones << (8 * sizeof(TChar) - 1);

    static std::uint64_t Load(const TChar* P)
    {
        std::uint64_t w;
        std::memcpy(&w, P, sizeof w);
        return w;
    }
    // Some lane is below N (N at most the lowest value with the lane's high bit).
    static bool HasBelow(std::uint64_t W, unsigned N) { return ((W - Ones * N) & ~W & High) != 0; }
    static bool HasUnit(std::uint64_t W, unsigned C)
    {
        const std::uint64_t x = W ^ (Ones * C);
        return ((x - Ones) & ~x & High) != 0;
    }
};

// First CR or LF from P on, or E.
template <typename TChar>
const TChar* FindLineBreak(const TChar* P, const TChar* E)
{
    using L = TLanes<TChar>;
    while (static_cast<std::size_t>(E - P) >= L::PerWord && !L::HasBelow(L::Load(P), '\r' + 1))
        P += L::PerWord;
    while (P < E && *P != '\r' && *P != '\n')
        ++P;
    return P;
}

// Position of "[end]" in S (exact letter case), or npos.
template <typename TChar>
std::size_t FindValueEnd(std::basic_string_view<TChar> S)
{
    using L = TLanes<TChar>;
    const TChar* const begin = S.data();
    const TChar* const end = begin + S.size();
    const TChar* p = begin;
    while (end - p >= 5) {
        if (static_cast<std::size_t>(end - p) >= 2 * L::PerWord && !L::HasUnit(L::Load(p), '[')) {
            p += L::PerWord;
            continue;
        }
        if (p[0] == '[' && p[1] == 'e' && p[2] == 'n' && p[3] == 'd' && p[4] == ']')
            return static_cast<std::size_t>(p - begin);
        ++p;
    }
    return std::basic_string_view<TChar>::npos;
}

// Walks the lines of a text as views into it. A line ends at CR LF, a lone CR
// or a lone LF; a line break at the very end opens no further line.
template <typename TChar>
class TLineReader {
public:
    using TView = std::basic_string_view<TChar>;

    explicit TLineReader(TView Text) : FPos(Text.data()), FEnd(Text.data() + Text.size()) {}

    bool Next(TView& Line)
    {
        if (FPos >= FEnd)
            return false;
        const TChar* p = FindLineBreak(FPos, FEnd);
        Line = TView(FPos, static_cast<std::size_t>(p - FPos));
        if (p < FEnd) {
            if (*p == '\r' && p + 1 < FEnd && p[1] == '\n')
                p += 2;
            else
                ++p;
        }
        FPos = p;
        return true;
    }

private:
    const TChar* FPos;
    const TChar* FEnd;
};

template <typename TChar>
class TP2Parser {
public:
    using TView = std::basic_string_view<TChar>;

    explicit TP2Parser(TView Text) : FLines(Text) {}

    // Blocks left out by the nesting limit.
    std::size_t SkippedBlocks() const { return FSkippedBlocks; }

    std::unique_ptr<TP2Node> Parse()
    {
        auto root = std::make_unique<TP2Node>(std::u16string(), nullptr);
        FCur = root.get();
        FKeyStack.emplace_back();
        TView line;
        while (FLines.Next(line)) {
            line = TrimLeftView(line);
            if (StartsWithMarker(line, kBegin))
                BeginBlock(line.substr(kBegin.size()));
            else if (StartsWithMarker(line, kEnd))
                EndBlock();
            else if (!line.empty() && line[0] == '[')
                ReadKey(line);
        }
        // Blocks left open at the end of the text keep their keys too.
        while (FCur->Parent)
            EndBlock();
        StoreKeys();
        return root;
    }

private:
    void BeginBlock(TView AfterMarker)
    {
        // Past the limit a block is only counted; its lines are still read,
        // so that its values and block lines do not leak into the blocks around it.
        if (FSkipDepth > 0 || FDepth >= static_cast<std::size_t>(MaxBlockDepth)) {
            ++FSkipDepth;
            ++FSkippedBlocks;
            return;
        }
        const std::size_t close = AfterMarker.find(TChar(']'));
        TView name = close == TView::npos ? TView() : AfterMarker.substr(0, close);
        auto node = std::make_unique<TP2Node>(Decoded(name), FCur);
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

    void ReadKey(TView Line)
    {
        const std::size_t close = Line.find(TChar(']'));
        if (close == TView::npos)
            return;
        const TView rest = Line.substr(close + 1);
        const std::size_t end = FindValueEnd(rest);
        if (FSkipDepth > 0) {
            if (end == TView::npos)
                ReadValueLines(rest);
            return;
        }
        std::u16string key = Decoded(Line.substr(1, close - 1));
        if (end != TView::npos) {
            FKeyStack[FDepth].emplace_back(std::move(key), Decoded(rest.substr(0, end)));
            return;
        }
        FKeyStack[FDepth].emplace_back(std::move(key), ReadValueLines(rest));
    }

    // Gathers a value that spans lines. Continuation lines lose their
    // indentation; a line break is only put between non-empty gathered text
    // and the next line, so leading empty lines vanish. A first pass over the
    // lines finds the value's size, so it is built once at that size: a value
    // may be as long as the file.
    std::u16string ReadValueLines(TView First)
    {
        std::size_t size = First.size();
        TLineReader<TChar> probe = FLines;
        TView line;
        while (probe.Next(line)) {
            line = TrimLeftView(line);
            const std::size_t end = FindValueEnd(line);
            if (end == 0)
                break;
            if (size > 0)
                size += kCrLf.size();
            if (end != TView::npos) {
                size += end;
                break;
            }
            size += line.size();
        }

        std::u16string value;
        value.reserve(size);
        AppendDecoded(value, First);
        while (FLines.Next(line)) {
            line = TrimLeftView(line);
            const std::size_t end = FindValueEnd(line);
            if (end == 0)
                break;
            if (!value.empty())
                value += kCrLf;
            if (end != TView::npos) {
                AppendDecoded(value, line.substr(0, end));
                break;
            }
            AppendDecoded(value, line);
        }
        return value;
    }

    using TKeys = std::vector<std::pair<std::u16string, std::u16string>>;

    TLineReader<TChar> FLines;
    TP2Node* FCur = nullptr;
    std::size_t FDepth = 0;        // nesting depth of FCur; 0 for the root
    std::size_t FSkipDepth = 0;    // open blocks past MaxBlockDepth
    std::size_t FSkippedBlocks = 0;
    std::vector<TKeys> FKeyStack;  // keys not yet handed to the open block at each depth
};

template <typename TChar>
std::unique_ptr<TP2Node> ParseText(std::basic_string_view<TChar> Text, std::vector<std::u16string>* Warnings)
{
    TP2Parser<TChar> parser(Text);
    std::unique_ptr<TP2Node> root = parser.Parse();
    if (Warnings && parser.SkippedBlocks() > 0)
        Warnings->push_back(BlockDepthWarning(parser.SkippedBlocks()));
    return root;
}

} // namespace

std::unique_ptr<TP2Node> ParseP2000(std::u16string_view Text, std::vector<std::u16string>* Warnings)
{
    return ParseText(Text, Warnings);
}

std::unique_ptr<TP2Node> ParseP2000Cp1252(std::string_view Bytes, std::vector<std::u16string>* Warnings)
{
    return ParseText(Bytes, Warnings);
}
