#include "read/Gaeb90.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "read/GaebCodepage.h"
#include "read/ReadLimits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kRecordWidth = 80;
// Columns 75-80 hold the running number; the content ends at column 74.
constexpr std::size_t kContentEnd = 74;
// Distinct kinds of warning kept; anything past them is counted in one more.
constexpr std::size_t kMaxWarningKinds = 24;

// Columns From to To (1-based, both included) of a record, as far as it reaches.
std::string_view Cols(std::string_view Line, std::size_t From, std::size_t To)
{
    if (Line.size() < From)
        return {};
    return Line.substr(From - 1, std::min(To, Line.size()) - (From - 1));
}

bool IsBlank(std::string_view S)
{
    return S.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view TrimBlanks(std::string_view S)
{
    const std::size_t first = S.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return S.substr(first, S.find_last_not_of(' ') - first + 1);
}

// A number of digits only (blanks around allowed); false for anything else.
bool ReadDigits(std::string_view Field, long long& Value)
{
    const std::string_view digits = TrimBlanks(Field);
    if (digits.empty() || digits.size() > 15)
        return false;
    Value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        Value = Value * 10 + (c - '0');
    }
    return true;
}

// The next line of Rest, which moves past it: lines end at LF, CR LF or a lone CR.
std::string_view NextLine(std::string_view& Rest)
{
    const char* nl = static_cast<const char*>(std::memchr(Rest.data(), '\n', Rest.size()));
    std::size_t end = nl ? static_cast<std::size_t>(nl - Rest.data()) : Rest.size();
    std::size_t next = nl ? end + 1 : end;
    if (const void* cr = std::memchr(Rest.data(), '\r', end)) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - Rest.data());
        next = at + 1 == end && nl ? end + 1 : at + 1;
        end = at;
    }
    const std::string_view line = Rest.substr(0, end);
    Rest.remove_prefix(next);
    return line;
}

// The characters of a code page as texts take them: control characters have
// no place in a text, TAB reads as a blank, the others show as U+FFFD.
struct TOemText {
    std::array<char16_t, 256> Chars{};
    std::array<std::uint8_t, 256> Control{}; // 1 for a byte shown as U+FFFD

    explicit TOemText(int CodePage)
    {
        const std::array<char16_t, 256>& chars = Gaeb90Chars(CodePage);
        for (std::size_t b = 0; b < 256; ++b) {
            const bool control = chars[b] < 0x20 || chars[b] == 0x7F;
            Chars[b] = !control ? chars[b] : b == '\t' ? u' ' : u'\uFFFD';
            Control[b] = control && b != '\t' ? 1 : 0;
        }
    }

    static const TOemText& Of(int CodePage)
    {
        static const TOemText cp850(850);
        static const TOemText cp437(437);
        return CodePage == 437 ? cp437 : cp850;
    }

    // Bytes decoded and appended, blanks at their end left out; returns how
    // many became U+FFFD.
    std::size_t Append(std::u16string& Out, std::string_view Bytes) const
    {
        const std::size_t keep = Bytes.find_last_not_of(' ');
        Bytes = keep == std::string_view::npos ? std::string_view{} : Bytes.substr(0, keep + 1);
        const std::size_t at = Out.size();
        Out.resize(at + Bytes.size());
        char16_t* o = Out.data() + at;
        std::size_t replaced = 0;
        const auto* b = reinterpret_cast<const unsigned char*>(Bytes.data());
        const std::size_t n = Bytes.size();
        std::size_t i = 0;
        while (i < n) {
            // Printable ASCII, most of any text, is widened eight bytes at a time.
            for (; i + 8 <= n; i += 8, o += 8) {
                std::uint64_t x;
                std::memcpy(&x, b + i, 8);
                constexpr std::uint64_t kHigh = 0x8080808080808080ull;
                constexpr std::uint64_t kOnes = 0x0101010101010101ull;
                const std::uint64_t del = x ^ (0x7F * kOnes);
                if (((x | ((x - 0x20 * kOnes) & ~x) | ((del - kOnes) & ~del)) & kHigh) != 0)
                    break;
                for (int k = 0; k < 8; ++k)
                    o[k] = static_cast<char16_t>((x >> (8 * k)) & 0xFF);
            }
            const std::size_t stop = std::min(n, i + 8);
            for (; i < stop; ++i) {
                *o++ = Chars[b[i]];
                replaced += Control[b[i]];
            }
        }
        return replaced;
    }
};

// The long text of an item: the text columns of the long-text records (26)
// in its SourceText, as paragraphs.
template <int CodePage>
void ReadLangtext(const TGaebItem& Item, TRichBuilder& Into)
{
    const TOemText& oem = TOemText::Of(CodePage);
    std::u16string lines;
    bool first = true;
    std::string_view rest = Item.SourceText;
    while (!rest.empty()) {
        const std::string_view line = NextLine(rest);
        if (!line.starts_with("26"))
            continue;
        if (!first)
            lines += u'\n';
        first = false;
        oem.Append(lines, Cols(line, 6, kContentEnd));
    }
    Gaeb90LinesToParas(lines, Into);
}

// Sentences for LoadWarnings, each kind once with the line it first
// occurred on and how often, so that a hostile file cannot grow the list.
class TWarnings {
public:
    void Add(std::u16string_view Kind, std::size_t LineNo, std::u16string_view Detail = {})
    {
        for (TEntry& e : FEntries)
            if (e.Kind == Kind) {
                ++e.Count;
                return;
            }
        if (FEntries.size() == kMaxWarningKinds) {
            Add(u"Weitere nicht gelesene Angaben", LineNo);
            return;
        }
        FEntries.push_back({std::u16string(Kind), std::u16string(Detail), LineNo, 1});
    }

    void MoveTo(std::vector<std::u16string>& Out) const
    {
        for (const TEntry& e : FEntries) {
            std::u16string text = e.Kind;
            if (!e.Detail.empty())
                text += u": " + e.Detail;
            text += u" (Zeile " + IntText(static_cast<long long>(e.Line));
            if (e.Count > 1)
                text += u", insgesamt " + IntText(static_cast<long long>(e.Count)) + u"-mal";
            text += u").";
            Out.push_back(std::move(text));
        }
    }

private:
    struct TEntry {
        std::u16string Kind;
        std::u16string Detail;
        std::size_t Line;
        std::size_t Count;
    };
    std::vector<TEntry> FEntries;
};

// The OZ mask of record 00: which column of an OZ field belongs to which part.
struct TOzMask {
    struct TPart {
        std::size_t From; // 0-based column within the OZ field
        std::size_t Width;
    };
    std::vector<TPart> Levels; // range levels, top level first
    TPart Position{0, 0};
    TPart Index{0, 0};
    bool Known = false;

    // Level digits 1 to 9 in order, then P, then I; 0 or blank is unused.
    static TOzMask Parse(std::string_view M)
    {
        TOzMask mask;
        char last = 0;
        for (std::size_t i = 0; i < M.size(); ++i) {
            const char c = M[i];
            if (c == '0' || c == ' ')
                continue;
            const bool level = c >= '1' && c <= '9';
            if (!level && c != 'P' && c != 'I')
                return {};
            if (c != last) {
                if (level && (c != static_cast<char>('1' + mask.Levels.size()) || mask.Position.Width > 0 ||
                                 mask.Index.Width > 0))
                    return {};
                if (c == 'P' && (mask.Position.Width > 0 || mask.Index.Width > 0))
                    return {};
                if (c == 'I' && mask.Index.Width > 0)
                    return {};
                if (level)
                    mask.Levels.push_back({i, 0});
                else if (c == 'P')
                    mask.Position.From = i;
                else
                    mask.Index.From = i;
            } else if (i > 0 && (M[i - 1] == '0' || M[i - 1] == ' ')) {
                return {}; // a part broken by an unused column
            }
            (level ? mask.Levels.back().Width : c == 'P' ? mask.Position.Width : mask.Index.Width)++;
            last = c;
        }
        mask.Known = mask.Position.Width > 0;
        return mask;
    }
};

class TGaeb90Reader {
public:
    // The document keeps Bytes: the items' long texts are read from them when asked for.
    explicit TGaeb90Reader(TBytes Bytes) : FDoc(std::make_unique<TGaebDoc>())
    {
        FDoc->SourceBytes = std::make_unique<const TBytes>(std::move(Bytes));
        FBytes = *FDoc->SourceBytes;
        FCodePage = Gaeb90CodePage(FBytes);
        FOem = &TOemText::Of(FCodePage);
    }

    std::unique_ptr<TGaebDoc> Read();

private:
    void Record(std::string_view Line);
    void Header(std::string_view Line);
    void RangeStart(std::string_view Line);
    void RangeEnd(std::string_view Line);
    void Position(std::string_view Line);
    void Prices(std::string_view Line);
    void End(std::string_view Line);
    // Opens, without a record of their own, the ranges that the OZ of an item
    // at Level names but that are not open: the tree follows the OZ.
    void OpenMissingRanges(std::string_view Oz, std::size_t Level);
    void CloseRange(bool Told);
    TGaebItem* NewItem(TGaebItemKind Kind);
    // Gives the item being read its short text, long text and flags.
    void FinishItem();
    void UnplacedColumns(std::string_view Line, std::size_t From, std::size_t To);

    // Columns From-To decoded, blanks at the end removed.
    std::u16string Text(std::string_view Line, std::size_t From, std::size_t To);
    // Control characters become U+FFFD; those of the document's texts are counted.
    void AppendText(std::u16string& Out, std::string_view Bytes, bool Count = true);
    std::u16string FormatOZ(std::string_view Field) const;
    // Number of range levels an OZ field fills (0 without a mask).
    std::size_t OzLevel(std::string_view Field) const;
    // Bytes decoded for a warning, blanks at the end removed.
    std::u16string Decode(std::string_view Bytes);

    std::unique_ptr<TGaebDoc> FDoc;
    std::string_view FBytes;
    int FCodePage = 850;
    const TOemText* FOem = nullptr;
    TWarnings FWarn;
    TOzMask FMask;
    std::size_t FLineNo = 0;
    bool FHeader = false;   // record 00 was read
    bool FEnded = false;    // record 99 was read
    bool FAnyItem = false;
    std::size_t FPositions = 0;
    std::size_t FReplaced = 0; // control characters shown as U+FFFD

    std::vector<TGaebItem*> FOpen; // ranges not closed yet, outermost first
    std::vector<bool> FImplied;    // for each: made up for an OZ whose range had no record 11
    TGaebItem* FItem = nullptr;    // the range, position or remark whose records follow
    std::string_view FItemOZ;      // its OZ field as written
    std::u16string FShort;         // its title or short-text lines, LF between
    // From its first long-text record to the end of its last, in the file:
    // read when the text is first asked for.
    const char* FLongBegin = nullptr;
    const char* FLongEnd = nullptr;
};

std::u16string TGaeb90Reader::Text(std::string_view Line, std::size_t From, std::size_t To)
{
    std::u16string out;
    AppendText(out, Cols(Line, From, To));
    return out;
}

void TGaeb90Reader::AppendText(std::u16string& Out, std::string_view Bytes, bool Count)
{
    const std::size_t replaced = FOem->Append(Out, Bytes);
    if (Count)
        FReplaced += replaced;
}

std::u16string TGaeb90Reader::Decode(std::string_view Bytes)
{
    std::u16string out;
    AppendText(out, Bytes, false);
    return out;
}

std::size_t TGaeb90Reader::OzLevel(std::string_view Field) const
{
    std::size_t level = 0;
    for (std::size_t i = 0; i < FMask.Levels.size(); ++i)
        if (!IsBlank(Cols(Field, FMask.Levels[i].From + 1, FMask.Levels[i].From + FMask.Levels[i].Width)))
            level = i + 1;
    return level;
}

// Each part of the mask trimmed, a part of digits padded with zeros to its
// width, the parts joined by "." and the index appended: 01.02.0010A. Without
// a mask the field's pieces between blanks are joined.
std::u16string TGaeb90Reader::FormatOZ(std::string_view Field) const
{
    std::string out;
    auto part = [&](const TOzMask::TPart& P) {
        std::string_view piece = TrimBlanks(Cols(Field, P.From + 1, P.From + P.Width));
        if (piece.empty())
            return;
        if (!out.empty())
            out += '.';
        bool digits = true;
        for (char c : piece)
            digits = digits && c >= '0' && c <= '9';
        if (digits && piece.size() < P.Width)
            out.append(P.Width - piece.size(), '0');
        out += piece;
    };
    if (FMask.Known) {
        for (const TOzMask::TPart& p : FMask.Levels)
            part(p);
        part(FMask.Position);
        out += TrimBlanks(Cols(Field, FMask.Index.From + 1, FMask.Index.From + FMask.Index.Width));
    } else {
        std::string_view rest = Field;
        while (!(rest = TrimBlanks(rest)).empty()) {
            const std::size_t blank = rest.find(' ');
            if (!out.empty())
                out += '.';
            out += rest.substr(0, blank);
            rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank);
        }
    }
    std::u16string text;
    for (unsigned char c : out)
        text += FOem->Chars[c];
    return text;
}

void TGaeb90Reader::UnplacedColumns(std::string_view Line, std::size_t From, std::size_t To)
{
    const std::string_view field = Cols(Line, From, To);
    if (IsBlank(field))
        return;
    const std::u16string where = u"Satz " + Decode(Line.substr(0, 2)) + u", Spalten " +
                                 IntText(static_cast<long long>(From)) + u"\u2013" +
                                 IntText(static_cast<long long>(To)) + u" nicht ausgewertet";
    FWarn.Add(where, FLineNo, u"\u201E" + Decode(TrimBlanks(field)) + u"\u201C");
}

TGaebItem* TGaeb90Reader::NewItem(TGaebItemKind Kind)
{
    FinishItem();
    auto item = std::make_unique<TGaebItem>(Kind);
    TGaebItem* parent = FOpen.empty() ? nullptr : FOpen.back();
    item->Parent = parent;
    TGaebItem* raw = item.get();
    (parent ? parent->Children : FDoc->Items).push_back(std::move(item));
    FItem = raw;
    FAnyItem = true;
    return raw;
}

void TGaeb90Reader::FinishItem()
{
    if (!FItem)
        return;
    FItem->Kurztext = PlainTextToLine(FShort);
    FItem->KurztextOrig = FItem->Kurztext;
    if (FLongBegin) {
        FItem->SourceText = std::string_view(FLongBegin, static_cast<std::size_t>(FLongEnd - FLongBegin));
        FItem->Langtext.Defer(FCodePage == 437 ? ReadLangtext<437> : ReadLangtext<850>, *FItem);
    }
    FShort.clear();
    FLongBegin = FLongEnd = nullptr;
    FItem = nullptr;
    FItemOZ = {};
}

void TGaeb90Reader::Header(std::string_view Line)
{
    if (FHeader || FAnyItem) {
        FWarn.Add(u"Ein weiterer Kopfsatz 00 wurde übergangen", FLineNo);
        return;
    }
    FHeader = true;
    FDoc->DP = Decode(TrimBlanks(Cols(Line, 11, 12)));
    const std::string_view mask = Cols(Line, 63, 71);
    FMask = TOzMask::Parse(mask);
    if (!FMask.Known) {
        FWarn.Add(u"Die Gliederung der OZ im Kopfsatz ist nicht lesbar; die OZ werden an Leerstellen geteilt", FLineNo,
            u"\u201E" + Decode(mask) + u"\u201C");
        return;
    }
    for (const TOzMask::TPart& p : FMask.Levels)
        FDoc->Lens.push_back(static_cast<int>(p.Width));
    FDoc->Lens.push_back(static_cast<int>(FMask.Position.Width));
}

void TGaeb90Reader::RangeStart(std::string_view Line)
{
    const std::string_view oz = Cols(Line, 3, 11);
    std::size_t level = OzLevel(oz);
    if (level == 0)
        level = FOpen.size() + 1;
    // A range at a level already open closes what its 31 record did not.
    while (FOpen.size() >= level)
        CloseRange(false);
    if (FOpen.size() >= static_cast<std::size_t>(MaxRangeDepth)) {
        FWarn.Add(u"Bereiche tiefer als " + IntText(MaxRangeDepth) + u" Ebenen stehen eine Ebene höher", FLineNo);
        CloseRange(true);
    }
    OpenMissingRanges(oz, level - 1);
    TGaebItem* range = NewItem(gkBereich);
    range->OZ = FormatOZ(oz);
    FItemOZ = oz;
    if (const char kind = Cols(Line, 12, 12).empty() ? ' ' : Line[11]; kind != 'N' && kind != ' ')
        UnplacedColumns(Line, 12, 12);
    UnplacedColumns(Line, 13, 16);
    // Columns 17 on name the level ("Bereich", "Abschnitt"), which the model does not hold.
    FOpen.push_back(range);
    FImplied.push_back(false);
}

void TGaeb90Reader::CloseRange(bool Told)
{
    if (!Told && !FImplied.back())
        FWarn.Add(u"Bereiche ohne Bereichsende (Satz 31)", FLineNo, FOpen.back()->OZ);
    FOpen.pop_back();
    FImplied.pop_back();
}

void TGaeb90Reader::OpenMissingRanges(std::string_view Oz, std::size_t Level)
{
    while (FOpen.size() < Level && FOpen.size() < FMask.Levels.size()) {
        // The OZ with the columns of the deeper parts blanked.
        std::string field(Oz);
        const TOzMask::TPart& part = FMask.Levels[FOpen.size()];
        if (field.size() > part.From + part.Width)
            std::fill(field.begin() + static_cast<std::ptrdiff_t>(part.From + part.Width), field.end(), ' ');
        TGaebItem* range = NewItem(gkBereich);
        range->OZ = FormatOZ(field);
        FWarn.Add(u"Bereiche ohne Bereichsbeginn (Satz 11) wurden nach der OZ ergänzt", FLineNo, range->OZ);
        FOpen.push_back(range);
        FImplied.push_back(true);
    }
}

void TGaeb90Reader::RangeEnd(std::string_view Line)
{
    FinishItem();
    const std::u16string oz = FormatOZ(Cols(Line, 3, 11));
    for (std::size_t i = FOpen.size(); i-- > 0;) {
        if (FOpen[i]->OZ != oz)
            continue;
        while (FOpen.size() > i + 1)
            CloseRange(false);
        CloseRange(true);
        return;
    }
    FWarn.Add(u"Bereichsende (Satz 31) ohne offenen Bereich", FLineNo, oz);
}

void TGaeb90Reader::Position(std::string_view Line)
{
    const std::string_view oz = Cols(Line, 3, 11);
    OpenMissingRanges(oz, OzLevel(oz));
    TGaebItem* pos = NewItem(gkPosition);
    ++FPositions;
    pos->OZ = FormatOZ(oz);
    FItemOZ = oz;
    const std::string_view kind = Cols(Line, 12, 14);
    if (!IsBlank(kind) && kind != "NNN")
        FWarn.Add(u"Positionsarten außer \u201ENNN\u201C (Spalten 12\u201314) wurden nicht ausgewertet; die "
                  u"Positionen zählen als Normalpositionen",
            FLineNo, pos->OZ + u" \u201E" + Decode(kind) + u"\u201C");
    UnplacedColumns(Line, 15, 21);
    // Column 22 marks a quantity still to be fixed ("X"): the position has none.
    const std::string_view open = Cols(Line, 22, 22);
    if (!open.empty() && open != " " && open != "X")
        UnplacedColumns(Line, 22, 22);
    UnplacedColumns(Line, 23, 23);
    const std::string_view menge = Cols(Line, 24, 34);
    if (long long v = 0; ReadDigits(menge, v)) {
        pos->Menge = static_cast<double>(v) / 1000.0;
        pos->HasMenge = true;
    } else if (!IsBlank(menge)) {
        FWarn.Add(u"Mengen, die keine Ziffernfolge sind, wurden nicht gelesen", FLineNo,
            pos->OZ + u" \u201E" + Decode(TrimBlanks(menge)) + u"\u201C");
    }
    pos->ME = Trim(Text(Line, 35, 38));
    UnplacedColumns(Line, 39, kContentEnd);
}

void TGaeb90Reader::Prices(std::string_view Line)
{
    const std::string_view oz = Cols(Line, 3, 11);
    if (!FItem || FItem->Kind != gkPosition || oz != FItemOZ) {
        FWarn.Add(u"Preissätze (Satz 23) ohne ihre Position davor wurden übergangen", FLineNo, FormatOZ(oz));
        return;
    }
    UnplacedColumns(Line, 12, 12);
    const std::string_view ep = Cols(Line, 13, 22);
    const std::string_view gp = Cols(Line, 25, 36);
    if (long long v = 0; ReadDigits(ep, v)) {
        FItem->EP = static_cast<double>(v) / 100.0;
        FItem->HasEP = true;
    } else if (!IsBlank(ep)) {
        FWarn.Add(u"Einheitspreise, die keine Ziffernfolge sind, wurden nicht gelesen", FLineNo, FItem->OZ);
    }
    if (long long v = 0; ReadDigits(gp, v)) {
        FItem->GP = static_cast<double>(v) / 100.0;
        FItem->HasGP = true;
    } else if (!IsBlank(gp)) {
        FWarn.Add(u"Gesamtbeträge, die keine Ziffernfolge sind, wurden nicht gelesen", FLineNo, FItem->OZ);
    }
    UnplacedColumns(Line, 23, 24);
    UnplacedColumns(Line, 37, kContentEnd);
}

void TGaeb90Reader::End(std::string_view Line)
{
    FinishItem();
    FEnded = true;
    if (long long n = 0; ReadDigits(Cols(Line, 70, 74), n) && static_cast<std::size_t>(n) != FPositions)
        FWarn.Add(u"Der Schlusssatz 99 nennt " + IntText(n) + u" Positionen, gelesen wurden " +
                      IntText(static_cast<long long>(FPositions)),
            FLineNo);
}

void TGaeb90Reader::Record(std::string_view Line)
{
    const std::string_view type = Line.substr(0, 2);
    if (FEnded) {
        FWarn.Add(u"Sätze nach dem Schlusssatz 99 wurden übergangen", FLineNo);
        return;
    }
    // Records that continue the item being read.
    if (type == "12" || type == "25" || type == "26") {
        const bool fits = FItem && (type == "12" ? FItem->Kind == gkBereich && FItem->Children.empty()
                                    : type == "25" ? FItem->Kind == gkPosition
                                                   : FItem->Kind != gkBereich);
        if (!fits) {
            FWarn.Add(u"Textzeilen (Satz " + Decode(type) + u") ohne Bereich, Position oder Hinweis davor wurden "
                                                           u"übergangen",
                FLineNo, Text(Line, 3, kContentEnd));
            return;
        }
        if (type == "26") {
            UnplacedColumns(Line, 3, 5);
            if (!FLongBegin)
                FLongBegin = Line.data();
            FLongEnd = Line.data() + Line.size();
            // The text is decoded when read; its control characters are counted now.
            for (unsigned char c : Cols(Line, 6, kContentEnd))
                FReplaced += FOem->Control[c];
        } else {
            if (!FShort.empty())
                FShort += u'\n';
            AppendText(FShort, Cols(Line, 3, kContentEnd));
        }
        return;
    }
    if (type == "00")
        Header(Line);
    else if (type == "01") {
        if (FDoc->LVBez.empty())
            FDoc->LVBez = Trim(Text(Line, 3, 42));
        if (FDoc->LVDatum.empty()) {
            // Two-digit years: GAEB 90 came in 1990, so 80-99 are the last century.
            std::u16string date = Trim(Text(Line, 43, 50));
            if (date.size() == 8 && date[2] == u'.' && date[5] == u'.' && AllDigits(date.substr(6)))
                date.insert(6, date[6] >= u'8' ? u"19" : u"20");
            FDoc->LVDatum = date;
        }
    } else if (type == "02") {
        if (FDoc->PrjName.empty())
            FDoc->PrjName = Trim(Text(Line, 3, kContentEnd));
    } else if (type == "03") {
        if (std::u16string name = Trim(Text(Line, 3, kContentEnd)); !name.empty() && FDoc->AGAdresse.empty())
            FDoc->AGAdresse.push_back(std::move(name));
    } else if (type == "08") {
        if (FDoc->Waehrung.empty())
            FDoc->Waehrung = Trim(Text(Line, 3, 8));
    } else if (type == "04") {
        UnplacedColumns(Line, 3, kContentEnd);
    } else if (type == "11")
        RangeStart(Line);
    else if (type == "31")
        RangeEnd(Line);
    else if (type == "20") {
        NewItem(gkHinweis);
        UnplacedColumns(Line, 3, kContentEnd);
    } else if (type == "21")
        Position(Line);
    else if (type == "23")
        Prices(Line);
    else if (type == "99")
        End(Line);
    else if (type == "06" || type == "32" || type == "70" || (type[0] == 'T' && type[1] >= '0' && type[1] <= '9')) {
        // Labels of unit-price shares, range totals (the program sums them
        // itself), comments and a preamble: nothing the model holds.
    } else {
        FWarn.Add(u"Sätze einer unbekannten Satzart wurden übergangen", FLineNo,
            u"\u201E" + Decode(TrimBlanks(Line.substr(0, std::min<std::size_t>(Line.size(), 40)))) + u"\u201C");
    }
}

std::unique_ptr<TGaebDoc> TGaeb90Reader::Read()
{
    FDoc->FileFormat = gfGaeb90;
    FDoc->SourceFormat = u"GAEB 90";
    std::string_view rest = FBytes;
    // A trailing Ctrl-Z marks the end of the file on old systems.
    while (!rest.empty() && (rest.back() == '\x1A'))
        rest.remove_suffix(1);
    std::size_t badLength = 0;
    std::size_t firstBad = 0;
    std::size_t lastLine = 0;
    while (!rest.empty()) {
        const std::string_view line = NextLine(rest);
        ++FLineNo;
        if (line.empty() || (line[0] == ' ' && IsBlank(line)))
            continue;
        // Only the last record may be short.
        if (line.size() != kRecordWidth && (line.size() > kRecordWidth || !rest.empty())) {
            if (badLength++ == 0)
                firstBad = FLineNo;
        }
        lastLine = FLineNo;
        if (line.size() < 2) {
            FWarn.Add(u"Sätze einer unbekannten Satzart wurden übergangen", FLineNo);
            continue;
        }
        Record(line.substr(0, std::min(line.size(), kRecordWidth)));
    }
    FinishItem();
    if (!FHeader && !FAnyItem)
        throw EGaebError("Die Datei ist keine lesbare GAEB-90-Datei: sie enthält weder einen Kopfsatz (00) noch "
                         "einen Bereich, eine Position oder einen Hinweis.");

    std::vector<std::u16string>& out = FDoc->LoadWarnings;
    if (!FHeader)
        out.push_back(u"Der Kopfsatz (00) fehlt: Austauschphase und Gliederung der OZ sind unbekannt.");
    if (!FEnded)
        out.push_back(u"Die Datei ist unvollständig: es fehlt der Schlusssatz (99); gelesen bis Zeile " +
                      IntText(static_cast<long long>(lastLine)) + u".");
    for (std::size_t i = 0; i < FOpen.size(); ++i)
        if (!FImplied[i])
            FWarn.Add(u"Bereiche ohne Bereichsende (Satz 31)", lastLine, FOpen[i]->OZ);
    if (badLength == 1)
        out.push_back(u"Zeile " + IntText(static_cast<long long>(firstBad)) +
                      u" ist nicht 80 Zeichen lang; was über Spalte 80 hinausgeht, wurde nicht gelesen.");
    else if (badLength > 1)
        out.push_back(IntText(static_cast<long long>(badLength)) + u" Zeilen sind nicht 80 Zeichen lang (zuerst Zeile " +
                      IntText(static_cast<long long>(firstBad)) +
                      u"); was über Spalte 80 hinausgeht, wurde nicht gelesen.");
    if (FReplaced > 0)
        out.push_back(IntText(static_cast<long long>(FReplaced)) +
                      (FReplaced == 1 ? u" Steuerzeichen in einem Text wurde" : u" Steuerzeichen in Texten wurden") +
                      u" durch \u201E\uFFFD\u201C ersetzt.");
    FWarn.MoveTo(out);
    return std::move(FDoc);
}

} // namespace

std::unique_ptr<TGaebDoc> ReadGaeb90(TBytes Bytes)
{
    return TGaeb90Reader(std::move(Bytes)).Read();
}

std::unique_ptr<TGaebDoc> LoadGaeb90(const std::string& FileName)
{
    return ReadGaeb90(ReadWholeFile(FileName));
}
