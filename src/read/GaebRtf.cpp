#include "read/GaebRtf.h"

#include "read/GaebCodepage.h"
#include "read/P2Node.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Where the characters of the current group go.
enum TDest {
    dNormal, // into the paragraphs
    dSkip,   // nowhere, up to the end of the group
    dPict,   // hexadecimal picture data
    dPnText, // list bullet or number text, bullet glyphs normalised
    dBookmark, // the name of a bookmark that starts or ends
};

// What a group inherits from its enclosing group and gets back at its end.
struct TRtfState {
    TRunStyle Style;
    TDest Dest = dNormal;
    bool Hidden = false;
    int UcSkip = 1; // fallback characters that follow a \u character
};

// Groups whose whole content is dropped; compared ignoring letter case, kept sorted
// in lower case for the binary search.
constexpr std::array<std::string_view, 54> kSkipDestinations = {
    "annotation", "atnauthor", "atnid", "author", "bkmkend", "bkmkstart", "blipuid",
    "colorschememapping", "colortbl", "comment", "datastore", "doccomm", "docvar",
    "expandedcolortbl", "fchars", "filetbl", "fldinst", "fonttbl", "footer", "footerf",
    "footerl", "footerr", "footnote", "generator", "header", "headerf", "headerl",
    "headerr", "info", "keywords", "latentstyles", "lchars", "listoverridetable",
    "listtable", "mmathpr", "nonshppict", "objdata", "operator", "pgdsctbl", "pn",
    "pntxta", "pntxtb", "private", "revtbl", "rsidtbl", "shpinst", "stylesheet",
    "subject", "template", "themedata", "title", "userprops", "wgrffmtfilter", "xmlnstbl",
};

// No control word this reader acts on is longer; longer words are read and ignored.
constexpr std::size_t kMaxKnownWordLen = 20;

// The control words this reader acts on.
enum class TWord : std::uint8_t {
    Other, SkipDestination, Pict, ListText, AnsiCodePage, ParagraphEnd, Tab, Bold, Italic, Underline,
    UnderlineNone, Plain, Hidden, Unicode, UnicodeSkip, Bullet, EnDash, EmDash, LeftQuote, RightQuote,
    LeftDoubleQuote, RightDoubleQuote, Space, Bin, PngBlip, JpegBlip, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
    BookmarkStart, BookmarkEnd,
};

bool IsSkipDestination(std::string_view Word);

// The known control words in an open-addressing table. Every control word of
// every text is looked up, so the hash is a cheap mix of the length and the
// first and last two characters, and the table is sparse enough that a probe
// rarely goes past the first slot.
class TWordTable {
public:
    void Add(std::string_view Word, TWord Kind)
    {
        std::size_t i = Hash(Word);
        while (!FSlots[i].Word.empty() && FSlots[i].Word != Word)
            i = (i + 1) & kMask;
        FSlots[i] = {Word, Kind};
    }

    // TWord::Other for a word the table does not hold.
    TWord Find(std::string_view Word) const
    {
        for (std::size_t i = Hash(Word);; i = (i + 1) & kMask) {
            if (FSlots[i].Word.empty())
                return TWord::Other;
            if (FSlots[i].Word == Word)
                return FSlots[i].Kind;
        }
    }

private:
    static constexpr std::size_t kSize = 512; // a power of two, well above the 94 words
    static constexpr std::size_t kMask = kSize - 1;

    static std::size_t Hash(std::string_view W)
    {
        const auto at = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(W[i])); };
        const std::size_t n = W.size();
        if (n == 0)
            return 0;
        std::size_t h = n * 0x9E37u + at(0) * 31u + at(n - 1) * 131u;
        if (n > 2)
            h += at(1) * 7u + at(n - 2) * 1031u;
        return (h ^ (h >> 7)) & kMask;
    }

    struct TSlot {
        std::string_view Word;
        TWord Kind = TWord::Other;
    };
    std::array<TSlot, kSize> FSlots{};
};

// Control words are matched with exact letter case, skip destinations ignoring it;
// the table holds the latter in lower case, so only words with capitals need the slow path.
TWord ClassifyWord(std::string_view W)
{
    static const TWordTable words = [] {
        TWordTable t;
        for (auto [word, kind] : std::initializer_list<std::pair<std::string_view, TWord>>{
                 {"pict", TWord::Pict}, {"pntext", TWord::ListText}, {"listtext", TWord::ListText},
                 {"ansicpg", TWord::AnsiCodePage}, {"par", TWord::ParagraphEnd}, {"line", TWord::ParagraphEnd},
                 {"sect", TWord::ParagraphEnd}, {"page", TWord::ParagraphEnd}, {"row", TWord::ParagraphEnd},
                 {"tab", TWord::Tab}, {"cell", TWord::Tab}, {"nestcell", TWord::Tab}, {"b", TWord::Bold},
                 {"i", TWord::Italic}, {"ul", TWord::Underline}, {"ulw", TWord::Underline},
                 {"uld", TWord::Underline}, {"uldb", TWord::Underline}, {"ulnone", TWord::UnderlineNone},
                 {"plain", TWord::Plain}, {"v", TWord::Hidden}, {"u", TWord::Unicode}, {"uc", TWord::UnicodeSkip},
                 {"bullet", TWord::Bullet}, {"endash", TWord::EnDash}, {"emdash", TWord::EmDash},
                 {"lquote", TWord::LeftQuote}, {"rquote", TWord::RightQuote},
                 {"ldblquote", TWord::LeftDoubleQuote}, {"rdblquote", TWord::RightDoubleQuote},
                 {"enspace", TWord::Space}, {"emspace", TWord::Space}, {"qmspace", TWord::Space},
                 {"bin", TWord::Bin}, {"pngblip", TWord::PngBlip}, {"jpegblip", TWord::JpegBlip},
                 {"picwgoal", TWord::PicWGoal}, {"pichgoal", TWord::PicHGoal}, {"picscalex", TWord::PicScaleX},
                 {"picscaley", TWord::PicScaleY}})
            t.Add(word, kind);
        // Skip destinations come first, as they did in the chain of comparisons.
        for (std::string_view d : kSkipDestinations)
            t.Add(d, TWord::SkipDestination);
        // Bookmarks are read for their names (text complements), their content skipped.
        t.Add("bkmkstart", TWord::BookmarkStart);
        t.Add("bkmkend", TWord::BookmarkEnd);
        return t;
    }();
    const TWord found = words.Find(W);
    if (found != TWord::Other)
        return found;
    if (std::any_of(W.begin(), W.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) && IsSkipDestination(W))
        return TWord::SkipDestination;
    return TWord::Other;
}

bool IsSkipDestination(std::string_view Word)
{
    if (Word.size() > kMaxKnownWordLen)
        return false;
    std::string lower(Word);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return std::binary_search(kSkipDestinations.begin(), kSkipDestinations.end(), std::string_view(lower));
}

bool IsAsciiLetter(char16_t C)
{
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

bool IsDigit(char16_t C)
{
    return C >= u'0' && C <= u'9';
}

bool IsHexDigit(char16_t C)
{
    return IsDigit(C) || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}

// Value of a hexadecimal digit; 0 for any other character.
int HexVal(char16_t C)
{
    if (IsDigit(C))
        return C - u'0';
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    return 0;
}

// The characters of the byte values of \'hh escapes in one ANSI code page.
struct TAnsiTable {
    std::array<char16_t, 256> Map{};
};

// Code page numbers are 16-bit; anything else is unknown to every platform.
constexpr int kMaxCodePage = 0xFFFF;

// The table of a code page, or null for Windows-1252 and for code pages the
// platform does not know (read as Windows-1252 as well). Every table a thread
// has built is kept, and so is the knowledge that a code page is unknown: a
// text may switch among any number of code pages, and each is asked for once.
// There are no more tables than the platform knows code pages.
const TAnsiTable* AnsiTable(int CodePage)
{
    if (CodePage <= 0 || CodePage == 1252 || CodePage > kMaxCodePage)
        return nullptr;
    struct TCache {
        std::unordered_map<int, std::unique_ptr<TAnsiTable>> Known;
        std::vector<bool> Unknown = std::vector<bool>(kMaxCodePage + 1);
    };
    thread_local TCache cache;
    if (cache.Unknown[static_cast<std::size_t>(CodePage)])
        return nullptr;
    auto it = cache.Known.find(CodePage);
    if (it != cache.Known.end())
        return it->second.get();
    auto table = std::make_unique<TAnsiTable>();
    if (!SingleByteChars(CodePage, table->Map)) {
        cache.Unknown[static_cast<std::size_t>(CodePage)] = true;
        return nullptr;
    }
    return cache.Known.emplace(CodePage, std::move(table)).first->second.get();
}

// Characters that end a stretch of plain text: they have a meaning of their own.
bool EndsPlainText(char16_t C)
{
    return C == u'\\' || C == u'{' || C == u'}' || C == u'\0' || C == u'\r' || C == u'\n';
}

// The end of the stretch of plain text that starts at From: the first
// character from there on that EndsPlainText, or the end of S. Plain text
// makes up most of an RTF text, so it is scanned four characters at a time;
// only a group of four that may hold such a character (or another control
// character, which the test cannot tell apart) is looked at one by one.
std::size_t PlainTextEnd(std::u16string_view S, std::size_t From)
{
    constexpr std::uint64_t ones = 0x0001000100010001ull;
    constexpr std::uint64_t highs = 0x8000800080008000ull;
    const auto hasUnit = [&](std::uint64_t W, char16_t C) {
        const std::uint64_t x = W ^ (ones * C);
        return ((x - ones) & ~x & highs) != 0;
    };
    std::size_t i = From;
    for (;;) {
        while (S.size() - i >= 4) {
            std::uint64_t w;
            std::memcpy(&w, S.data() + i, sizeof w);
            if (((w - ones * 0x0E) & ~w & highs) != 0 || hasUnit(w, u'\\') || hasUnit(w, u'{') || hasUnit(w, u'}'))
                break;
            i += 4;
        }
        const std::size_t stop = std::min(S.size(), i + 4);
        for (; i < stop; ++i)
            if (EndsPlainText(S[i]))
                return i;
        if (i >= S.size())
            return i;
    }
}

// Reads one RTF text into paragraphs. One parser per text; it never fails.
// Groups are kept on an explicit stack, so nesting depth costs memory, not call depth.
class TRtfParser {
public:
    TRtfParser();
    void Parse(std::u16string_view ARtf, TRichBuilder& Into);

private:
    void SetAnsiCodePage(int CodePage);
    char16_t AnsiChar(std::uint8_t B);
    void EmitChar(char16_t C);
    void ReadControl();
    void HandleControl(std::string_view Word, bool HasParam, int Param);
    void SkipBinary(int Count);
    void FinishPicture();
    void FinishBookmark();
    void CloseComplement();

    std::u16string_view FS;
    std::size_t FP = 0; // 0-based reading position
    std::size_t FLen = 0;
    TRtfState FSt;
    std::vector<TRtfState> FStack;
    long long FDepth = 0; // may go below 0 on unmatched "}"
    TRichBuilder* FB = nullptr;
    // Characters of \'hh escapes in the current ANSI code page; none for Windows-1252.
    const TAnsiTable* FAnsi = nullptr;
    long long FPendingSkip = 0;
    long long FPictDepth = 0;
    TImageKind FPictKind = ikNone;
    std::string FPictHex;
    int FPicWGoal = 0;
    int FPicHGoal = 0;
    int FScaleX = 100;
    int FScaleY = 100;
    // Text complements: GAEB 2000 marks the body of one with a bookmark named
    // TA (the client's, Auftraggeber) or TB (the bidder's, Bieter) and its
    // mark label, "{\*\bkmkstart TB12}...{\*\bkmkend TB12}". Caption and tail
    // are plain text around it. While a body is read, FB is its own builder.
    long long FBookmarkDepth = 0;
    bool FBookmarkStarts = false;
    std::u16string FBookmarkName;
    std::u16string FComplName; // the bookmark of the complement being read
    TComplKind FComplKind = ckOwner;
    std::unique_ptr<TRichBuilder> FComplBody;
    TRichBuilder* FOuter = nullptr;
};

TRtfParser::TRtfParser()
{
    SetAnsiCodePage(1252);
}

void TRtfParser::SetAnsiCodePage(int CodePage)
{
    FAnsi = AnsiTable(CodePage);
}

char16_t TRtfParser::AnsiChar(std::uint8_t B)
{
    return FAnsi ? FAnsi->Map[B] : Cp1252ToChar(B);
}

void TRtfParser::Parse(std::u16string_view ARtf, TRichBuilder& Into)
{
    FS = ARtf;
    FLen = FS.size();
    FP = 0;
    FDepth = 0;
    FPendingSkip = 0;
    FSt = TRtfState();
    FStack.clear();
    FPictKind = ikNone;
    FPictHex.clear();
    FB = &Into;
    while (FP < FLen) {
        const char16_t c = FS[FP];
        switch (c) {
        case u'\0':
        case u'\r':
        case u'\n':
            ++FP;
            break;
        case u'\\':
            ReadControl();
            break;
        case u'{':
            FStack.push_back(FSt);
            ++FDepth;
            ++FP;
            break;
        case u'}':
            if (FSt.Dest == dPict && FDepth == FPictDepth)
                FinishPicture();
            if (FSt.Dest == dBookmark && FDepth == FBookmarkDepth)
                FinishBookmark();
            // An unmatched "}" leaves the state as it is.
            if (!FStack.empty()) {
                FSt = FStack.back();
                FStack.pop_back();
            }
            --FDepth;
            ++FP;
            break;
        default:
            if (FPendingSkip == 0 && FSt.Dest == dNormal) {
                // A stretch of plain text goes to the builder at once.
                const std::size_t e = PlainTextEnd(FS, FP + 1);
                if (!FSt.Hidden)
                    FB->AddText(FS.substr(FP, e - FP), FSt.Style);
                FP = e;
            } else {
                EmitChar(c);
                ++FP;
            }
            break;
        }
    }
    CloseComplement();
    FB = nullptr;
    // A picture whose group never closed is dropped.
    FPictHex.clear();
    FPictHex.shrink_to_fit();
}

void TRtfParser::EmitChar(char16_t C)
{
    if (FPendingSkip > 0) {
        --FPendingSkip;
        return;
    }
    switch (FSt.Dest) {
    case dNormal:
        if (!FSt.Hidden)
            FB->AddText(std::u16string_view(&C, 1), FSt.Style);
        break;
    case dSkip:
        break;
    case dPict:
        if (IsHexDigit(C))
            FPictHex += static_cast<char>(C);
        break;
    case dBookmark:
        if (FBookmarkName.size() < 64)
            FBookmarkName += C;
        break;
    case dPnText:
        // Bullet glyphs of the symbol fonts that list texts are set in.
        if (C == u'\u00B7' || C == u'\u00A7' || C == u'\u00D8' || C == u'\u00FC')
            C = u'\u2022';
        else if (C == u'\t')
            C = u' ';
        FB->AddText(std::u16string_view(&C, 1), FSt.Style);
        break;
    }
}

void TRtfParser::ReadControl()
{
    ++FP; // the backslash
    if (FP >= FLen)
        return;
    const char16_t c = FS[FP];
    if (IsAsciiLetter(c)) {
        const std::size_t wordStart = FP;
        while (FP < FLen && IsAsciiLetter(FS[FP]))
            ++FP;
        std::string word;
        const std::size_t wordLen = FP - wordStart;
        if (wordLen <= kMaxKnownWordLen) {
            word.reserve(wordLen);
            for (std::size_t i = wordStart; i < FP; ++i)
                word += static_cast<char>(FS[i]);
        }
        bool negative = false;
        if (FLen - FP >= 2 && FS[FP] == u'-' && IsDigit(FS[FP + 1])) {
            negative = true;
            ++FP;
        }
        // Parameters are 32-bit; longer digit runs saturate instead of overflowing.
        long long value = 0;
        bool hasParam = false;
        while (FP < FLen && IsDigit(FS[FP])) {
            hasParam = true;
            if (value <= INT_MAX)
                value = value * 10 + (FS[FP] - u'0');
            ++FP;
        }
        if (negative)
            value = -value;
        value = std::clamp<long long>(value, INT_MIN, INT_MAX);
        if (FP < FLen && FS[FP] == u' ')
            ++FP;
        // A word too long to be known is still read, but acts on nothing.
        if (wordLen <= kMaxKnownWordLen)
            HandleControl(word, hasParam, static_cast<int>(value));
        return;
    }
    ++FP; // the control symbol
    switch (c) {
    case u'\r':
    case u'\n':
        // A backslash at the end of a line is a paragraph end.
        HandleControl("par", false, 0);
        break;
    case u'\'': {
        // A truncated escape at the end of the text yields nothing.
        if (FLen - FP < 2) {
            FP = FLen;
            return;
        }
        const char16_t hi = FS[FP];
        const char16_t lo = FS[FP + 1];
        FP += 2;
        const std::uint8_t b = (IsHexDigit(hi) && IsHexDigit(lo))
                                   ? static_cast<std::uint8_t>(HexVal(hi) * 16 + HexVal(lo))
                                   : std::uint8_t{0x3F};
        EmitChar(AnsiChar(b));
        break;
    }
    case u'*':
        FSt.Dest = dSkip;
        break;
    case u'\\':
    case u'{':
    case u'}':
        EmitChar(c);
        break;
    case u'_': // non-breaking hyphen
        EmitChar(u'-');
        break;
    case u'~': // non-breaking space
        EmitChar(u'\u00A0');
        break;
    default: // optional hyphen and other symbols
        break;
    }
}

void TRtfParser::SkipBinary(int Count)
{
    if (Count > 0)
        FP += std::min(static_cast<std::size_t>(Count), FLen - FP);
}

void TRtfParser::HandleControl(std::string_view W, bool HasParam, int Param)
{
    // Toggles switch on without a parameter or with one other than 0.
    const bool on = !HasParam || Param != 0;
    const TWord word = ClassifyWord(W);
    if (word == TWord::BookmarkStart || word == TWord::BookmarkEnd) {
        // "\*" before it marks the group as skippable; its name is read all the same.
        FSt.Dest = dBookmark;
        FBookmarkDepth = FDepth;
        FBookmarkStarts = word == TWord::BookmarkStart;
        FBookmarkName.clear();
        return;
    }
    if (FSt.Dest == dSkip || FSt.Dest == dBookmark) {
        if (word == TWord::Bin)
            SkipBinary(Param);
        return;
    }
    if (FSt.Dest == dPict) {
        switch (word) {
        case TWord::PngBlip: FPictKind = ikPng; break;
        case TWord::JpegBlip: FPictKind = ikJpeg; break;
        case TWord::PicWGoal: FPicWGoal = Param; break;
        case TWord::PicHGoal: FPicHGoal = Param; break;
        case TWord::PicScaleX: FScaleX = Param; break;
        case TWord::PicScaleY: FScaleY = Param; break;
        case TWord::Bin: SkipBinary(Param); break;
        default: break;
        }
        return;
    }
    switch (word) {
    case TWord::SkipDestination:
        FSt.Dest = dSkip;
        break;
    case TWord::Pict:
        FSt.Dest = dPict;
        FPictDepth = FDepth;
        FPictKind = ikNone;
        FPictHex.clear();
        FPicWGoal = 0;
        FPicHGoal = 0;
        FScaleX = 100;
        FScaleY = 100;
        break;
    case TWord::ListText:
        FSt.Dest = dPnText;
        break;
    case TWord::AnsiCodePage:
        SetAnsiCodePage(Param);
        break;
    case TWord::ParagraphEnd:
        // No soft line breaks in RTF input: a line break ends the paragraph; a table
        // row becomes one paragraph with its cells separated by TABs.
        FB->EndPara();
        break;
    case TWord::Tab: EmitChar(u'\t'); break;
    case TWord::Bold: FSt.Style.Set(rsBold, on); break;
    case TWord::Italic: FSt.Style.Set(rsItalic, on); break;
    case TWord::Underline: FSt.Style.Set(rsUnderline, on); break;
    case TWord::UnderlineNone: FSt.Style.Exclude(rsUnderline); break;
    case TWord::Plain:
        FSt.Style = TRunStyle();
        FSt.Hidden = false;
        break;
    case TWord::Hidden: FSt.Hidden = on; break;
    case TWord::Unicode: {
        // A signed 16-bit parameter: negative values stand for codes from 32768 up.
        const int code = ((Param % 65536) + 65536) % 65536;
        EmitChar(static_cast<char16_t>(code));
        FPendingSkip = FSt.UcSkip;
        break;
    }
    case TWord::UnicodeSkip: FSt.UcSkip = Param; break;
    case TWord::Bullet: EmitChar(u'\u2022'); break;
    case TWord::EnDash: EmitChar(u'\u2013'); break;
    case TWord::EmDash: EmitChar(u'\u2014'); break;
    case TWord::LeftQuote: EmitChar(u'\u2018'); break;
    case TWord::RightQuote: EmitChar(u'\u2019'); break;
    case TWord::LeftDoubleQuote: EmitChar(u'\u201C'); break;
    case TWord::RightDoubleQuote: EmitChar(u'\u201D'); break;
    case TWord::Space: EmitChar(u' '); break;
    default: break;
    }
}

namespace {

// A bookmark name of a text complement: TA or TB, then the mark label's digits.
bool ComplementBookmark(std::u16string_view Name, TComplKind& Kind, std::u16string& Label)
{
    if (Name.size() < 3 || (Name[0] != u'T' && Name[0] != u't'))
        return false;
    if (Name[1] == u'A' || Name[1] == u'a')
        Kind = ckOwner;
    else if (Name[1] == u'B' || Name[1] == u'b')
        Kind = ckBidder;
    else
        return false;
    Label = Name.substr(2);
    return AllDigits(Label);
}

} // namespace

void TRtfParser::FinishBookmark()
{
    const std::u16string name = Trim(FBookmarkName);
    TComplKind kind = ckOwner;
    std::u16string label;
    if (!ComplementBookmark(name, kind, label))
        return;
    if (!FBookmarkStarts) {
        if (FComplBody && SameTextAscii(name, FComplName))
            CloseComplement();
        return;
    }
    // A complement that starts inside another closes that one first.
    CloseComplement();
    FComplName = name;
    FComplKind = kind;
    FComplBody = std::make_unique<TRichBuilder>();
    FOuter = FB;
    FB = FComplBody.get();
}

void TRtfParser::CloseComplement()
{
    if (!FComplBody)
        return;
    TTextComplement c;
    c.Kind = FComplKind;
    TComplKind kind;
    ComplementBookmark(FComplName, kind, c.MarkLbl);
    c.Body = FComplBody->Build();
    FB = FOuter;
    FComplBody.reset();
    FOuter = nullptr;
    FB->AddComplement(std::move(c));
}

void TRtfParser::FinishPicture()
{
    if (FPictKind != ikNone && FPictHex.size() >= 2) {
        TBytes data(FPictHex.size() / 2, '\0');
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(HexVal(FPictHex[2 * i]) * 16 + HexVal(FPictHex[2 * i + 1]));
        // Goal sizes are in twips (1/20 point), scaling in percent; a scaling below 1
        // would give a vanishing or negative size and counts as 100.
        float w = 0;
        float h = 0;
        if (FPicWGoal >= 1 && FPicHGoal >= 1) {
            const int sx = FScaleX >= 1 ? FScaleX : 100;
            const int sy = FScaleY >= 1 ? FScaleY : 100;
            w = static_cast<float>(FPicWGoal / 20.0 * sx / 100.0);
            h = static_cast<float>(FPicHGoal / 20.0 * sy / 100.0);
        }
        FB->AddImage(FPictKind, std::move(data), w, h);
    }
    FPictHex.clear();
    FPictKind = ikNone;
}

// Reads the name of a character reference (the text between "&" and ";") as a code;
// 0 when it is none.
std::uint32_t ReferenceCode(std::u16string_view Name)
{
    auto equalsIgnoreCase = [&](std::u16string_view Known) {
        if (Name.size() != Known.size())
            return false;
        for (std::size_t i = 0; i < Name.size(); ++i) {
            char16_t c = Name[i];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != Known[i])
                return false;
        }
        return true;
    };
    if (!Name.empty() && Name[0] == u'#') {
        const bool hex = Name.size() >= 2 && (Name[1] == u'x' || Name[1] == u'X');
        std::u16string_view digits = Name.substr(hex ? 2 : 1);
        if (digits.empty())
            return 0;
        // At most 9 digits fit in a name of 10 characters, so 64 bits never overflow.
        std::uint64_t v = 0;
        for (char16_t c : digits) {
            if (hex ? !IsHexDigit(c) : !IsDigit(c))
                return 0;
            v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(HexVal(c));
        }
        return v > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(v);
    }
    static constexpr std::pair<std::u16string_view, std::uint32_t> kNames[] = {
        {u"amp", 38}, {u"lt", 60}, {u"gt", 62}, {u"quot", 34}, {u"apos", 39}, {u"nbsp", 160},
    };
    for (const auto& [name, code] : kNames)
        if (equalsIgnoreCase(name))
            return code;
    return 0;
}

// S without the characters up to and including the blank at its start.
std::u16string_view TrimLeftOfBlanks(std::u16string_view S)
{
    std::size_t start = 0;
    while (start < S.size() && S[start] <= u' ')
        ++start;
    return S.substr(start);
}

} // namespace

bool IsRtfText(std::u16string_view S)
{
    const std::u16string_view rest = TrimLeftOfBlanks(S);
    static constexpr std::u16string_view kRtfStart = u"{\\rtf";
    bool isRtf = rest.size() >= kRtfStart.size();
    for (std::size_t i = 0; isRtf && i < kRtfStart.size(); ++i) {
        char16_t c = rest[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        isRtf = c == kRtfStart[i];
    }
    return isRtf;
}

namespace {

// RTF goes to Rtf, anything else, with its character references decoded, to Plain.
template <typename TRtf, typename TPlain>
auto ReadText(std::u16string_view S, TRtf&& Rtf, TPlain&& Plain)
{
    if (IsRtfText(S))
        return Rtf(TrimLeftOfBlanks(S));
    if (S.find(u'&') == std::u16string_view::npos)
        return Plain(S);
    return Plain(DecodeEntities(S));
}

} // namespace

TRichText TextToParas(std::u16string_view S)
{
    return ReadText(S, RtfToParas, PlainTextToParas);
}

void ReadTextInto(std::u16string_view S, TRichBuilder& Into)
{
    ReadText(
        S, [&Into](std::u16string_view Rtf) { TRtfParser().Parse(Rtf, Into); },
        [&Into](std::u16string_view Plain) { AddPlainText(Plain, Into); });
}

std::u16string TextToPlain(std::u16string_view S)
{
    return ReadText(S, [](std::u16string_view Rtf) { return ParasToPlain(RtfToParas(Rtf)); }, PlainTextToLine);
}

TRichText RtfToParas(std::u16string_view Rtf)
{
    TRichBuilder builder;
    TRtfParser().Parse(Rtf, builder);
    return builder.Build();
}

std::u16string DecodeEntities(std::u16string_view S)
{
    if (S.find(u'&') == std::u16string_view::npos)
        return std::u16string(S);
    // A reference name has at most this many characters between "&" and ";".
    constexpr std::size_t kMaxName = 10;
    std::u16string out;
    out.reserve(S.size());
    std::size_t i = 0;
    while (i < S.size()) {
        const char16_t c = S[i];
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        const std::size_t limit = std::min(S.size(), i + 1 + kMaxName);
        while (end < limit && S[end] != u';' && S[end] != u'&' && S[end] != u' ')
            ++end;
        // After ten name characters the eleventh may still be the ";".
        const bool closed = end < S.size() && S[end] == u';';
        if (closed) {
            const std::uint32_t code = ReferenceCode(S.substr(i + 1, end - i - 1));
            if (code >= 1 && code <= 0xFFFF) {
                out += static_cast<char16_t>(code);
                i = end + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}
