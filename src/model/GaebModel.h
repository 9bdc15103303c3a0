#pragma once

// The in-memory form of a bill of quantities (LV) that readers build, the
// editor changes, and writers and the report read. Beside the shown values the
// model keeps the raw values of the source file so that a writer of the same
// format can give back unchanged texts and ordinal numbers exactly.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TP2Node;
namespace pugi {
class xml_document;
struct xml_node_struct;
}

// Raw bytes (file contents, encoded pictures).
using TBytes = std::string;

enum TGaebItemKind {
    gkBereich,  // range: a title level of the LV, holds children
    gkPosition, // position: a priced line
    gkHinweis,  // remark: text only, never priced
};

enum TGaebFileFormat {
    gfUnknown, // built by no reader
    gfP2000,   // GAEB 2000 block format
    gfXml,     // GAEB DA XML
    gfGaeb90,  // GAEB 90 fixed-format records, read only
};

enum TRunStyleItem {
    rsBold,      // bold
    rsItalic,    // italic
    rsUnderline, // underlined
};

enum TImageKind {
    ikNone, // text paragraph
    ikPng,  // PNG picture
    ikJpeg, // JPEG picture
    ikGif,  // GIF picture: kept and written back, but neither shown nor printed
};

// A set of TRunStyleItem; the empty set is plain text.
class TRunStyle {
public:
    constexpr TRunStyle() = default;
    constexpr TRunStyle(std::initializer_list<TRunStyleItem> items)
    {
        for (TRunStyleItem i : items)
            FBits |= Bit(i);
    }

    constexpr bool Has(TRunStyleItem i) const { return (FBits & Bit(i)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr void Include(TRunStyleItem i) { FBits |= Bit(i); }
    constexpr void Exclude(TRunStyleItem i) { FBits &= static_cast<std::uint8_t>(~Bit(i)); }
    constexpr void Set(TRunStyleItem i, bool on) { on ? Include(i) : Exclude(i); }
    constexpr bool operator==(const TRunStyle&) const = default;

private:
    static constexpr std::uint8_t Bit(TRunStyleItem i) { return static_cast<std::uint8_t>(1u << i); }
    std::uint8_t FBits = 0;
};

enum TComplKind {
    ckOwner,  // filled in by the client (Kind="Owner")
    ckBidder, // asked of the bidder, who fills it in (Kind="Bidder")
};

struct TTextComplement;

// Owns the text complement of a run; copying a run copies it. Null for an
// ordinary run, so a run carries one pointer for the rare complement.
class TComplementPtr {
public:
    TComplementPtr() = default;
    explicit TComplementPtr(TTextComplement C);
    TComplementPtr(const TComplementPtr& B);
    TComplementPtr(TComplementPtr&&) noexcept = default;
    TComplementPtr& operator=(const TComplementPtr& B);
    TComplementPtr& operator=(TComplementPtr&&) noexcept = default;
    ~TComplementPtr();

    explicit operator bool() const { return FPtr != nullptr; }
    TTextComplement& operator*() const { return *FPtr; }
    TTextComplement* operator->() const { return FPtr.get(); }
    TTextComplement* get() const { return FPtr.get(); }
    bool operator==(const TComplementPtr& B) const;

private:
    std::unique_ptr<TTextComplement> FPtr;
};

struct TRun {
    TRun() = default;
    TRun(std::u16string AText, TRunStyle AStyle = {}, TComplementPtr ACompl = {})
        : Text(std::move(AText)), Style(AStyle), Compl(std::move(ACompl))
    {
    }

    std::u16string Text; // never empty in builder output; may hold TAB and U+00A0
    TRunStyle Style;
    // Set when the run stands for a text complement; Text is then the
    // complement as one readable line (ComplementText), kept in step with it.
    TComplementPtr Compl;
    bool operator==(const TRun&) const = default;
};

// A picture of a long text. Never changed once made, so copies of a text
// share it.
struct TRichImage {
    TImageKind Kind = ikPng;
    TBytes Data; // the complete picture file (PNG, JPEG or GIF); may be broken or empty
    float W = 0; // display size in points; 0/0 when the source gave none
    float H = 0;
    bool operator==(const TRichImage&) const = default;
};

// One paragraph: either text (runs, possibly none for an empty line) or a
// picture. A text may have millions of paragraphs, so the rare picture is kept
// apart.
struct TRichPara {
    std::vector<TRun> Runs;
    std::shared_ptr<const TRichImage> Image; // set for a picture paragraph only

    static TRichPara Picture(TImageKind AKind, TBytes AData, float AW = 0, float AH = 0);
    std::u16string PlainText() const;
    bool IsEmptyText() const;
    bool IsImage() const { return Image != nullptr; }
    bool operator==(const TRichPara& B) const;
};

using TRichText = std::vector<TRichPara>;

// A text complement (Textergänzung) of a long text: a value set into the text
// at its place, framed by a caption before and a tail after it. The client
// fills owner complements; bidder complements are the bidder's entries
// ("angebotenes Fabrikat: ..."), open until the bidder has filled them.
struct TTextComplement {
    TComplKind Kind = ckBidder;
    std::u16string MarkLbl; // numbers the complement within its text (MarkLbl, GAEB 2000 bookmark TA/TB)
    TRichText Caption;
    TRichText Body;          // the value; a placeholder (dots, quotes) while an entry is open
    TRichText Tail;
    bool Empty = false;      // the file marks it empty (Empty="Yes")
    // Kept from a GAEB DA XML source and given back as read: further
    // attributes (` ArtChrIdent="-484"`), the number that repeats the body
    // (ComplBodyDec, ComplBodyInt; dropped when the body changes) and the
    // catalogue references (CtlgAssign).
    std::u16string XmlAttrs;
    std::u16string XmlBodyValue;
    std::u16string XmlCtlgAssign;

    // A bidder entry still to be filled: marked empty, or a body without a
    // letter or digit (dots, quotes, blanks are a gap to fill, not a value).
    bool IsOpen() const;
    // The value as one plain line; empty while the body holds no letter or digit.
    std::u16string Value() const;
    bool operator==(const TTextComplement&) const = default;
};

// The complement as one readable line of its text: caption, the body (or
// the gap "……" when it holds nothing), tail, with a blank between parts
// unless one is there or the next part starts with a punctuation mark.
std::u16string ComplementText(const TTextComplement& C);
// The three pieces of that line, for writers that mark where the body stands.
struct TComplementLine {
    std::u16string Caption, Body, Tail;
};
TComplementLine ComplementLine(const TTextComplement& C);
// Fills the body of the complement of Run with Value (plain text, lines as
// paragraphs): an empty value makes it open again. Run's text follows.
void SetComplementValue(TRun& Run, std::u16string_view Value);
// Where a complement stands in a text: paragraph and run index.
struct TComplementAt {
    std::size_t Para = 0;
    std::size_t Run = 0;
};
std::vector<TComplementAt> FindComplements(const TRichText& Paras);
// New is Old as plain text, edited: each complement of Old whose text New
// still holds, searched in order, becomes a complement there again. One the
// user removed or typed into stays plain text.
void KeepComplements(const TRichText& Old, TRichText& New);

// Receives the paragraphs of a text one by one.
using TParaSink = std::function<void(TRichPara&& Para)>;

// Collects text, paragraph ends and pictures of one text and yields paragraphs.
// Used for one text: fed, Build called once, dropped. The text of the last run
// is gathered in a buffer of the builder and each run gets a string of its
// exact length once it is complete, so a long text carries no spare capacity.
class TRichBuilder {
public:
    TRichBuilder();
    // Hands each paragraph to Sink as soon as it is known to stay (blank ones
    // wait for the next that is not blank) instead of collecting them: Build
    // then gives nothing. A text of millions of paragraphs is walked so with
    // one paragraph in memory.
    explicit TRichBuilder(TParaSink ASink);
    ~TRichBuilder();
    TRichBuilder(const TRichBuilder&) = delete;
    TRichBuilder& operator=(const TRichBuilder&) = delete;

    void AddText(std::u16string_view S, TRunStyle AStyle);
    // AddText for a text that Append writes straight into a buffer (appending
    // to it only); nothing happens when it appends nothing.
    template <typename TAppend>
    void AddTextWith(TRunStyle AStyle, TAppend&& Append)
    {
        if (FHasText && FTextStyle == AStyle) {
            const std::size_t before = FText.size();
            Append(FText);
            if (FText.size() != before)
                FLastWasImage = false;
            return;
        }
        FNext.clear();
        Append(FNext);
        if (FNext.empty())
            return;
        CloseRun();
        FText.swap(FNext);
        FTextStyle = AStyle;
        FHasText = true;
        FLastWasImage = false;
    }
    void EndPara();
    // Ends the current paragraph only when it holds text.
    void SoftBreak();
    void AddImage(TImageKind AKind, TBytes AData, float AW, float AH);
    // Adds a text complement as a run of its own, never merged with others.
    void AddComplement(TTextComplement C);
    // Leading and trailing blank paragraphs are dropped.
    TRichText Build();

private:
    bool HasRuns() const { return FHasText || !FRuns.empty(); }
    // Moves the gathered run into FRuns.
    void CloseRun();
    // The current paragraph's runs in a list of their exact number.
    TRichPara TakePara();
    void Put(TRichPara&& Para);

    TRichText FParas; // collected; with a sink, the blank ones not yet handed on
    TParaSink FSink;
    bool FSunk = false; // a paragraph went to the sink
    std::vector<TRun> FRuns; // finished runs of the current paragraph
    // Scratch buffers, taken from the ones the builders of this thread left
    // behind, so that reading a file's texts does not grow new ones each time.
    std::u16string FText;    // text of its last run, while FHasText
    std::u16string FNext;    // what AddTextWith gathers for a new run
    TRunStyle FTextStyle;
    bool FHasText = false;
    bool FLastWasImage = false;
};

// Collects a text as TRichBuilder does, but straight into the one line that
// ParasToPlain makes of its paragraphs: each paragraph trimmed, the non-empty
// ones joined by a blank, TABs as blanks, runs of blanks folded. Readers use
// it for short texts, which are kept only as that line.
class TPlainBuilder {
public:
    void AddText(std::u16string_view S, TRunStyle) { FPara += S; }
    template <typename TAppend>
    void AddTextWith(TRunStyle, TAppend&& Append)
    {
        Append(FPara);
    }
    void EndPara();
    // A paragraph has runs exactly when it has text.
    void SoftBreak()
    {
        if (!FPara.empty())
            EndPara();
    }
    std::u16string Build();

private:
    std::u16string FPara; // the current paragraph
    std::u16string FLine; // the paragraphs so far
};

class TGaebItem;

// An item's long text. A reader may leave it unread and name a function that
// reads it from the source the document keeps (the block tree, the XML DOM):
// most long texts of a large LV are never shown, a writer of the same format
// gives back the raw text anyway, and a text read at loading would live beside
// its raw form for as long as the document. Reads as a TRichText.
class TLangtext {
public:
    // Reads the long text of Item from the source the item refers to into Into.
    using TReadFn = void (*)(const TGaebItem& Item, TRichBuilder& Into);

    TLangtext() = default;
    TLangtext(TRichText AParas) : FParas(std::move(AParas)) {}
    TLangtext(const TLangtext&) = delete;
    TLangtext& operator=(const TLangtext&) = delete;
    TLangtext& operator=(TRichText AParas);

    // Leaves the text unread until it is first asked for.
    void Defer(TReadFn ARead, const TGaebItem& AItem);
    bool IsRead() const { return FRead == nullptr; }

    // The paragraphs, read and kept on first use.
    const TRichText& Paras() const;
    operator const TRichText&() const { return Paras(); }
    // The paragraphs to change in place.
    TRichText& Edit();

    bool empty() const { return Paras().empty(); }
    std::size_t size() const { return Paras().size(); }
    const TRichPara& operator[](std::size_t I) const { return Paras()[I]; }
    TRichText::const_iterator begin() const { return Paras().begin(); }
    TRichText::const_iterator end() const { return Paras().end(); }
    friend bool operator==(const TLangtext& A, const TRichText& B) { return A.Paras() == B; }

    // The paragraphs without keeping them when they are not read yet, for a
    // walk over every text of the LV (writers, report) that would otherwise
    // leave all of them read at once. Lives as long as the statement or the
    // variable that takes it; the long text must not change meanwhile.
    class TPeek {
    public:
        explicit TPeek(const TLangtext& Text);
        TPeek(const TPeek&) = delete;
        TPeek& operator=(const TPeek&) = delete;
        const TRichText& operator*() const { return *FParas; }
        const TRichText* operator->() const { return FParas; }

    private:
        TRichText FOwn; // the text read for this walk only
        const TRichText* FParas;
    };
    TPeek Peek() const { return TPeek(*this); }
    // Each paragraph in turn, read one by one when the text is not read yet,
    // so that a text of millions of paragraphs is never held whole.
    void ForEachPara(const std::function<void(const TRichPara&)>& Visit) const;

private:
    mutable TRichText FParas;
    mutable TReadFn FRead = nullptr;
    const TGaebItem* FItem = nullptr;
};

class TGaebItem {
public:
    explicit TGaebItem(TGaebItemKind AKind) : Kind(AKind) {}
    TGaebItem(const TGaebItem&) = delete;
    TGaebItem& operator=(const TGaebItem&) = delete;

    const TGaebItemKind Kind;
    TGaebItem* Parent = nullptr; // enclosing range, not owning; none at top level
    std::u16string OZ;           // display form: 01.02.0010A
    std::u16string Kurztext;     // one plain line; the title of a range
    TLangtext Langtext;
    std::u16string OZRaw;        // GAEB 2000 fixed-width form as read, untrimmed
    std::u16string KurztextOrig; // Kurztext right after loading
    // The texts as stored in the source (RTF, plain or XML markup). The
    // readers leave them empty where the source tree or DOM holds the text
    // anyway; writers read them through P2KurztextRaw/P2LangtextRaw
    // (GAEB 2000) and XmlKurztextRaw/XmlLangtextRaw (GAEB DA XML).
    std::u16string KurztextRaw;
    std::u16string LangtextRaw;
    bool LangtextEdited = false;
    // Only values of text complements changed in the long text (bidder
    // entries filled): a writer of the source's format may give back the raw
    // text with just those values replaced.
    bool ComplementsEdited = false;
    std::u16string BedarfRaw;    // provisional-position marker of the source
    const TP2Node* Source = nullptr;             // GAEB 2000 block, owned by TGaebDoc::SourceTree
    pugi::xml_node_struct* XmlSource = nullptr;  // XML element, kept alive by TGaebDoc::XmlDoc
    std::string_view SourceText; // GAEB 90: the records of its long text, in TGaebDoc::SourceBytes
    double Menge = 0;
    bool HasMenge = false;
    std::u16string ME;
    double EP = 0;
    bool HasEP = false;
    double GP = 0;
    bool HasGP = false;
    std::u16string Bedarf;   // "Bedarfsposition mit GB" / "Bedarfsposition ohne GB" / empty
    std::u16string PosLabel; // "Wahlposition (Gruppe n)" / "Grundposition (Gruppe n)" / empty
    bool Excluded = false;   // counts in no total (provisional without total, alternative)
    // Alternative marks as the source gave them (GAEB 2000 ZZGruppeNr/ZZLfdNr,
    // GAEB DA XML ALNGroupNo/ALNSerNo), kept so writers can give them back.
    std::u16string AltGruppeNr;
    std::u16string AltLfdNr;
    std::vector<std::unique_ptr<TGaebItem>> Children;

    TGaebItem* AddChild(TGaebItemKind AKind);

    // Edits as the editor makes them. Each keeps the raw values of the source
    // consistent: a new OZ drops OZRaw (the writer forms it anew), a new long
    // text marks LangtextEdited, a new quantity or unit price drops a total
    // price given by the file (the total is EP x Menge from then on).
    void SetOZ(std::u16string_view AOZ);
    void SetKurztext(std::u16string_view AText);
    void SetLangtext(TRichText AParas);
    void SetMenge(double AMenge);
    void ClearMenge();
    void SetME(std::u16string_view AME);
    void SetEP(double AEP);
    void ClearEP();
    // Writers give back the source's raw text exactly while these hold.
    bool KurztextUnchanged() const { return Kurztext == KurztextOrig; }
    bool LangtextUnchanged() const { return !LangtextEdited && !ComplementsEdited; }
    // Fills the value of the text complement at At of the long text (see
    // SetComplementValue) and marks ComplementsEdited.
    void SetComplementValue(TComplementAt At, std::u16string_view Value);
    int Depth() const;
    // The total of this item taken as a position (EP x Menge rounded, else GP).
    bool PosTotal(double& Value) const;
    double Total() const;
    bool HasPrices() const;
};

// The values of an item that editing changes, raw fields included: taken
// before an edit and put back to undo it exactly. The long text, which may
// hold pictures, is taken only when asked for (edits of the long text).
struct TItemEditState {
    std::u16string OZ, OZRaw, Kurztext, ME;
    bool WithLangtext = false;
    TRichText Langtext;
    bool LangtextEdited = false;
    bool ComplementsEdited = false;
    double Menge = 0, EP = 0;
    bool HasMenge = false, HasEP = false, HasGP = false;

    static TItemEditState Of(const TGaebItem& Item, bool AWithLangtext = false);
    void ApplyTo(TGaebItem& Item) const;
    bool operator==(const TItemEditState&) const = default;
};

class TGaebDoc {
public:
    TGaebDoc();
    ~TGaebDoc();
    TGaebDoc(const TGaebDoc&) = delete;
    TGaebDoc& operator=(const TGaebDoc&) = delete;

    TGaebFileFormat FileFormat = gfUnknown;
    std::unique_ptr<TP2Node> SourceTree;          // GAEB 2000 block tree the items refer to
    std::unique_ptr<const TBytes> SourceBytes;    // GAEB 90 file the items' SourceText lies in
    std::shared_ptr<pugi::xml_document> XmlDoc;   // keeps the elements behind XmlSource alive
    std::u16string XmlNamespace;
    std::u16string XmlOwnRaw;
    std::u16string XmlAddTextRaw;
    std::vector<int> Lens; // OZ part widths: one per range level, then the position part
    double UStSatz = 19;
    std::u16string BieterName1, BieterName2, BieterStrasse, BieterPLZ, BieterOrt;
    std::u16string SourceFormat;
    std::u16string DP;
    std::u16string ProgSystem;
    std::u16string PrjName, PrjBez;
    std::u16string LVName, LVBez, LVDatum;
    std::u16string Waehrung;
    std::u16string VergNr;
    std::vector<std::u16string> AGAdresse;
    TRichText Vorbemerkungen;
    std::vector<std::unique_ptr<TGaebItem>> Items;
    // What the reader noticed and could not keep (a file cut short, content
    // dropped past a limit), one German sentence each; empty for a clean file.
    std::vector<std::u16string> LoadWarnings;

    bool HasPrices() const;
    double Total() const;
};

// Trimming removes every character with a code up to U+0020.
std::u16string_view TrimView(std::u16string_view S);
std::u16string Trim(std::u16string_view S);
std::u16string TrimLeft(std::u16string_view S);
std::u16string TrimRight(std::u16string_view S);

// A non-empty text of the ASCII digits 0-9 only.
bool AllDigits(std::u16string_view S);

TRun MakeRun(std::u16string_view Text, TRunStyle Style);
// All text paragraphs as one line: trimmed, joined by blanks, TABs and runs of blanks folded.
std::u16string ParasToPlain(const TRichText& Paras);
// Appends Src to Dest with one empty paragraph between them when Dest holds anything.
void AppendParas(TRichText& Dest, const TRichText& Src);
TRichText PlainTextToParas(std::u16string_view S);
// Feeds the lines of S to B as PlainTextToParas reads them.
void AddPlainText(std::u16string_view S, TRichBuilder& B);
// ParasToPlain(PlainTextToParas(S)), without building the paragraphs.
std::u16string PlainTextToLine(std::u16string_view S);
// German (1.234,56) or plain (1234.56) notation; V is 0 when false is returned.
bool ParseGaebNumber(std::u16string_view S, double& V);
// Plain notation with a full stop only.
bool ParseInvariantNumber(std::u16string_view S, double& V);
std::u16string DPName(std::u16string_view DP);
// EP x Menge rounded to two decimals, halves away from zero, by the exact rule of the format.
double RoundPosTotal(double X);
