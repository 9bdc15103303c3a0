// The block syntax of GAEB 2000 files: "#begin[Name]" and "#end[Name]" lines
// nest blocks, "[Key]value[end]" lines hold values. A value without "[end]" on
// its own line continues on the following lines up to the next "[end]".
//
// The parser reads bytes: the file's own for the Windows-1252 files that most
// programs write, UTF-8 for any other text. Every character the syntax looks
// at (line breaks, blanks, "#", "[", "]", letters) is ASCII and no byte of
// another character in either encoding is, so names and values can stay
// views into those bytes; the tree decodes them when asked.

#include "read/GaebP2000.h"

#include "read/ReadLimits.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kBegin = "#begin[";
constexpr std::string_view kEnd = "#end[";

// The line starts with the ASCII marker, ignoring letter case.
bool StartsWithMarker(std::string_view Line, std::string_view Marker)
{
    if (Line.size() < Marker.size())
        return false;
    for (std::size_t i = 0; i < Marker.size(); ++i) {
        char c = Line[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != Marker[i])
            return false;
    }
    return true;
}

// Removes every leading character up to and including the blank (indentation,
// TABs, stray control characters).
std::string_view TrimLeftView(std::string_view S)
{
    std::size_t i = 0;
    while (i < S.size() && static_cast<unsigned char>(S[i]) <= ' ')
        ++i;
    return S.substr(i);
}

// Removes the indentation a continuation line shares with its key line: at
// most Indent leading characters up to and including the blank. Blanks beyond
// it belong to the value (an indented line of a text, a blank between two
// words of RTF).
std::string_view StripIndent(std::string_view S, std::size_t Indent)
{
    std::size_t i = 0;
    while (i < S.size() && i < Indent && static_cast<unsigned char>(S[i]) <= ' ')
        ++i;
    return S.substr(i);
}

// Where a continuation line ends the value: the position of its "[end]", or
// 0 when only indentation stands before it (the line adds nothing), or npos.
std::size_t ValueEndInLine(std::string_view Line);

// Fast scans, eight bytes at a time. A word is only looked at byte by byte
// when it may hold what is searched; the tests can report a byte wrongly
// only above a byte that really matches.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

std::uint64_t LoadWord(const char* P)
{
    std::uint64_t w;
    std::memcpy(&w, P, sizeof w);
    return w;
}

// Some byte is below N (N at most 0x80).
bool HasBelow(std::uint64_t W, unsigned N)
{
    return ((W - kOnes * N) & ~W & kHighs) != 0;
}

bool HasByte(std::uint64_t W, unsigned C)
{
    const std::uint64_t x = W ^ (kOnes * C);
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// First CR or LF from P on, or E.
const char* FindLineBreak(const char* P, const char* E)
{
    while (E - P >= 8 && !HasBelow(LoadWord(P), '\r' + 1))
        P += 8;
    while (P < E && *P != '\r' && *P != '\n')
        ++P;
    return P;
}

// Position of "[end]" in S (exact letter case), or npos.
std::size_t FindValueEnd(std::string_view S)
{
    const char* const begin = S.data();
    const char* const end = begin + S.size();
    const char* p = begin;
    while (end - p >= 5) {
        if (end - p >= 16 && !HasByte(LoadWord(p), '[')) {
            p += 8;
            continue;
        }
        if (p[0] == '[' && p[1] == 'e' && p[2] == 'n' && p[3] == 'd' && p[4] == ']')
            return static_cast<std::size_t>(p - begin);
        ++p;
    }
    return std::string_view::npos;
}

std::size_t ValueEndInLine(std::string_view Line)
{
    const std::size_t end = FindValueEnd(Line);
    if (end != std::string_view::npos && TrimLeftView(Line.substr(0, end)).empty())
        return 0;
    return end;
}

// Walks the lines of a text as views into it. A line ends at CR LF, a lone CR
// or a lone LF; a line break at the very end opens no further line.
class TLineReader {
public:
    explicit TLineReader(std::string_view Text) : FPos(Text.data()), FEnd(Text.data() + Text.size()) {}

    bool Next(std::string_view& Line)
    {
        if (FPos >= FEnd)
            return false;
        const char* p = FindLineBreak(FPos, FEnd);
        Line = std::string_view(FPos, static_cast<std::size_t>(p - FPos));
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
    const char* FPos;
    const char* FEnd;
};

class TP2Parser {
public:
    using TView = std::string_view;

    explicit TP2Parser(TP2Storage& Storage) : FStorage(Storage), FLines(Storage.Text()) {}

    // Blocks left out by the nesting limit.
    std::size_t SkippedBlocks() const { return FSkippedBlocks; }

    void Parse(TP2Node& Root)
    {
        FCur = &Root;
        FKeyStack.emplace_back();
        TView line;
        while (FLines.Next(line)) {
            const std::size_t indent = line.size();
            line = TrimLeftView(line);
            if (StartsWithMarker(line, kBegin))
                BeginBlock(line.substr(kBegin.size()));
            else if (StartsWithMarker(line, kEnd))
                EndBlock();
            else if (!line.empty() && line[0] == '[')
                ReadKey(line, indent - line.size());
        }
        // Blocks left open at the end of the text keep their keys too.
        while (FCur->Parent)
            EndBlock();
        StoreKeys();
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
        const std::size_t close = AfterMarker.find(']');
        TView name = close == TView::npos ? TView() : AfterMarker.substr(0, close);
        auto node = std::make_unique<TP2Node>(name, FCur);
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
        FCur->Keys.assign(pending.begin(), pending.end());
        pending.clear();
    }

    // Indent: the number of characters before the key line's "[".
    void ReadKey(TView Line, std::size_t Indent)
    {
        const std::size_t close = Line.find(']');
        if (close == TView::npos)
            return;
        const TView rest = Line.substr(close + 1);
        const std::size_t end = FindValueEnd(rest);
        if (FSkipDepth > 0) {
            if (end == TView::npos)
                ScanValueLines(rest, Indent);
            return;
        }
        const TView key = Line.substr(1, close - 1);
        FKeyStack[FDepth].emplace_back(key, end != TView::npos ? rest.substr(0, end) : ReadValueLines(rest, Indent));
    }

    // What a value that spans lines is made of, found by ScanValueLines.
    struct TValueLines {
        std::size_t Size = 0;  // of the value as built
        bool Joined = false;   // it has a line break, so it must be built
        bool InPlace = true;   // it can be built over its own lines, see ReadValueLines
        TView Single;          // when not joined, its one piece: a view into a line
    };

    // Reads the lines of a value that starts with First. Continuation lines
    // lose the indentation of the key line (Indent characters); a line break
    // is only put between non-empty gathered text and the next line, so
    // leading empty lines vanish.
    TValueLines ScanValueLines(TView First, std::size_t Indent)
    {
        TValueLines v;
        v.Size = First.size();
        v.Single = First;
        TView line;
        while (FLines.Next(line)) {
            line = StripIndent(line, Indent);
            const std::size_t end = ValueEndInLine(line);
            if (end == 0)
                break;
            const TView piece = line.substr(0, end);
            if (v.Size == 0 && TrimLeftView(piece).empty()) {
                // Blank lines at the start of a value vanish.
                if (end != TView::npos)
                    break;
                continue;
            }
            if (v.Size > 0) {
                v.Size += kCrLf.size();
                v.Joined = true;
                // Written from First on, the piece must not start past where it is read.
                v.InPlace = v.InPlace && First.data() + v.Size <= piece.data();
            } else {
                v.Single = piece;
            }
            v.Size += piece.size();
            if (end != TView::npos)
                break;
        }
        return v;
    }

    // A value that spans lines. Only one whose lines are joined is built, once
    // at its size (a value may be as long as the file). It is built over its
    // own lines, which nothing else refers to, whenever each piece moves
    // towards the start: a line break with indentation takes at least the two
    // bytes of the CR LF put in its place, so in nearly every file it does.
    // Otherwise (lone LF or CR and no indentation) it goes into the arena.
    TView ReadValueLines(TView First, std::size_t Indent)
    {
        TLineReader again = FLines;
        const TValueLines v = ScanValueLines(First, Indent);
        if (!v.Joined)
            return v.Single;
        char* const out = v.InPlace ? FStorage.WritableText() + (First.data() - FStorage.Text().data())
                                    : FStorage.Allocate(v.Size);
        char* o = out;
        // Each piece is read before anything is written over it.
        auto append = [&o](TView S) {
            std::memmove(o, S.data(), S.size());
            o += S.size();
        };
        append(First);
        TView line;
        while (again.Next(line)) {
            line = StripIndent(line, Indent);
            const std::size_t end = ValueEndInLine(line);
            if (end == 0)
                break;
            const TView piece = line.substr(0, end);
            if (o == out && TrimLeftView(piece).empty()) {
                if (end != TView::npos)
                    break;
                continue;
            }
            if (o != out)
                append(kCrLf);
            append(piece);
            if (end != TView::npos)
                break;
        }
        return {out, v.Size};
    }

    using TKeys = std::vector<TP2Node::TKey>;

    TP2Storage& FStorage;
    TLineReader FLines;
    TP2Node* FCur = nullptr;
    std::size_t FDepth = 0;        // nesting depth of FCur; 0 for the root
    std::size_t FSkipDepth = 0;    // open blocks past MaxBlockDepth
    std::size_t FSkippedBlocks = 0;
    std::vector<TKeys> FKeyStack;  // keys not yet handed to the open block at each depth
};

std::unique_ptr<TP2Node> ParseStorage(std::unique_ptr<TP2Storage> Storage, std::vector<std::u16string>* Warnings)
{
    TP2Parser parser(*Storage);
    auto root = std::make_unique<TP2Node>(std::move(Storage));
    parser.Parse(*root);
    if (Warnings && parser.SkippedBlocks() > 0)
        Warnings->push_back(BlockDepthWarning(parser.SkippedBlocks()));
    return root;
}

} // namespace

std::unique_ptr<TP2Node> ParseP2000(std::u16string_view Text, std::vector<std::u16string>* Warnings)
{
    return ParseStorage(std::make_unique<TP2Storage>(TP2Encoding::Utf8, TP2Storage::EncodeUtf8(Text)), Warnings);
}

std::unique_ptr<TP2Node> ParseP2000Cp1252(TBytes Bytes, std::vector<std::u16string>* Warnings)
{
    return ParseStorage(std::make_unique<TP2Storage>(TP2Encoding::Cp1252, std::move(Bytes)), Warnings);
}
