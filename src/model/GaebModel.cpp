/*
 * Implements the LV model: rich text as paragraphs of styled runs, text complements held inside
 * runs, the item tree with its edit snapshots and totals, and text and number helpers. Text
 * arrives through TRichBuilder, which merges runs of equal style, closes paragraphs and drops
 * blank ones at both ends, either collecting them or handing each to a sink. TLangtext may hold a
 * read function instead of paragraphs and builds them on first access, or streams them without
 * keeping them. A complement run's text is always derived through ComplementText, which
 * KeepComplements relies on to find complements again in replaced text.
 */
#include "model/GaebModel.h"

#include "read/P2Node.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>

TComplementPtr::TComplementPtr(TTextComplement C) : FPtr(std::make_unique<TTextComplement>(std::move(C))) {}

// Each copy owns a complement of its own, so changing a copied run's value never touches the run
// it came from.
TComplementPtr::TComplementPtr(const TComplementPtr& B)
    : FPtr(B.FPtr ? std::make_unique<TTextComplement>(*B.FPtr) : nullptr)
{
}

TComplementPtr& TComplementPtr::operator=(const TComplementPtr& B)
{
    if (this != &B)
        FPtr = B.FPtr ? std::make_unique<TTextComplement>(*B.FPtr) : nullptr;
    return *this;
}

TComplementPtr::~TComplementPtr() = default;

// Compares the complements, not the pointers: two empty pointers are equal, an empty and a set one
// are not.
bool TComplementPtr::operator==(const TComplementPtr& B) const
{
    if (!FPtr || !B.FPtr)
        return !FPtr && !B.FPtr;
    return *FPtr == *B.FPtr;
}

namespace {

// Dots, dashes, underscores, blanks and quotes never count, so a body such as "....." or "__"
// leaves a bidder entry open, while "12 mm" fills it.
bool HasLetterOrDigit(const TRichText& Paras)
{
    for (const TRichPara& p : Paras)
        for (const TRun& r : p.Runs)
            for (char16_t c : r.Text) {
                const bool ascii = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
                // Beyond Latin-1 punctuation every character above U+00BF counts as a letter.
                if (ascii || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && (c < 0x2000 || c > 0x2BFF)))
                    return true;
            }
    return false;
}

// The paragraphs of a part as one text, each paragraph's runs as they are,
// paragraphs joined by a blank.
std::u16string PartText(const TRichText& Paras)
{
    std::u16string s;
    for (std::size_t i = 0; i < Paras.size(); ++i) {
        if (i > 0)
            s += u' ';
        s += Paras[i].PlainText();
    }
    return s;
}

} // namespace

bool TTextComplement::IsOpen() const
{
    // Only bidder complements can be open: one is open when flagged Empty or when its body has no
    // letter or digit.
    return Kind == ckBidder && (Empty || !HasLetterOrDigit(Body));
}

std::u16string TTextComplement::Value() const
{
    // A placeholder body without letters or digits yields an empty value; otherwise the body
    // becomes one line through ParasToPlain.
    return HasLetterOrDigit(Body) ? ParasToPlain(Body) : std::u16string();
}

TComplementLine ComplementLine(const TTextComplement& C)
{
    std::u16string parts[3] = {PartText(C.Caption), PartText(C.Body), PartText(C.Tail)};
    const std::u16string_view gap = u"\u2026\u2026";
    const std::u16string_view body = TrimView(parts[1]);
    // Tenders often give an open entry as a pair of quotes; the gap goes between them.
    const bool quotesOnly = std::all_of(body.begin(), body.end(), [](char16_t c) {
        return c == u'\'' || c == u'"' || c == u'`' || c == 0xB4 || (c >= 0x2018 && c <= 0x201F);
    });
    // An empty body shows as two ellipses; a body of exactly two quote characters gets them
    // inside, so "" becomes "……".
    if (body.empty())
        parts[1] = gap;
    else if (quotesOnly && body.size() == 2)
        parts[1] = std::u16string(1, body.front()) + std::u16string(gap) + body.back();
    std::u16string out[3];
    bool blank = true; // the line so far ends in a blank (at the start: leading blanks go)
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        if (TrimView(parts[i]).empty())
            continue;
        const char16_t first = parts[i].front();
        const bool punctuation = std::u16string_view(u".,;:!?)").find(first) != std::u16string_view::npos;
        // A blank is put between parts only when the text so far does not end in one and the part
        // begins with a visible character that is no closing punctuation. Example: caption "Typ:"
        // and an empty body give "Typ: ……".
        if (any && !blank && first > u' ' && !punctuation) {
            out[i] += u' ';
            blank = true;
        }
        // TABs and runs of blanks fold to one blank.
        for (char16_t c : parts[i]) {
            // Every character up to U+0020, TAB and line breaks included, becomes a blank and then
            // folds with its neighbours.
            if (c <= u' ')
                c = u' ';
            if (c == u' ' && blank)
                continue;
            out[i] += c;
            blank = c == u' ';
        }
        any = true;
    }
    // Only the last non-empty part loses a trailing blank; a blank ending an earlier part stays,
    // as it separates that part from the next.
    for (int i = 2; i >= 0; --i) {
        if (out[i].empty())
            continue;
        if (out[i].back() == u' ')
            out[i].pop_back();
        break;
    }
    return {std::move(out[0]), std::move(out[1]), std::move(out[2])};
}

std::u16string ComplementText(const TTextComplement& C)
{
    TComplementLine l = ComplementLine(C);
    return l.Caption + l.Body + l.Tail;
}

void SetComplementValue(TRun& Run, std::u16string_view Value)
{
    if (!Run.Compl)
        return;
    TTextComplement& c = *Run.Compl;
    c.Body = PlainTextToParas(Value);
    c.Empty = c.Body.empty();
    // The repeated number would no longer match the body.
    c.XmlBodyValue.clear();
    // Recomputed so the run's shown text matches the new body; KeepComplements finds complements
    // by exactly this text.
    Run.Text = ComplementText(c);
}

// New holds the replacement text. Each complement of Old, in order, is looked up by its display
// text in New's plain text, searching forward only, so complements keep their order. Example: Old
// holds the run "Typ: ……" and New's paragraph reads "Farbe rot, Typ: ……"; it becomes the plain run
// "Farbe rot, " followed by a copy of the complement run. Paragraphs with no match keep their
// runs.
void KeepComplements(const TRichText& Old, TRichText& New)
{
    struct TFound {
        std::size_t Para, Offset;
        const TRun* Run;
    };
    std::vector<TFound> found;
    std::size_t para = 0, offset = 0;
    // The plain texts are taken once, before any paragraph is rebuilt, so the offsets found all
    // refer to them.
    std::vector<std::u16string> plain(New.size());
    for (std::size_t p = 0; p < New.size(); ++p)
        plain[p] = New[p].PlainText();
    for (const TRichPara& op : Old) {
        for (const TRun& run : op.Runs) {
            if (!run.Compl || run.Text.empty())
                continue;
            // Searched from where the one before was found; one the user has
            // removed or typed into is not found and stays plain text.
            for (std::size_t p = para, from = offset; p < New.size(); ++p, from = 0) {
                if (New[p].IsImage())
                    continue;
                const std::size_t at = plain[p].find(run.Text, from);
                if (at == std::u16string::npos)
                    continue;
                found.push_back({p, at, &run});
                para = p;
                offset = at + run.Text.size();
                break;
            }
        }
    }
    // found is ordered by paragraph and then by offset, as the search never goes back, so the
    // entries of one paragraph are consecutive and each paragraph is rebuilt once.
    for (std::size_t i = 0; i < found.size();) {
        // Every complement of one paragraph: the paragraph is built anew around them.
        const std::size_t p = found[i].Para;
        // The text around the complements takes the style of the paragraph's first run.
        const TRunStyle style = New[p].Runs.empty() ? TRunStyle{} : New[p].Runs.front().Style;
        std::vector<TRun> runs;
        std::size_t pos = 0;
        for (; i < found.size() && found[i].Para == p; ++i) {
            if (found[i].Offset > pos)
                runs.push_back(TRun{plain[p].substr(pos, found[i].Offset - pos), style});
            runs.push_back(*found[i].Run);
            pos = found[i].Offset + found[i].Run->Text.size();
        }
        if (pos < plain[p].size())
            runs.push_back(TRun{plain[p].substr(pos), style});
        New[p].Runs = std::move(runs);
    }
}

// Positions are listed in text order, paragraph by paragraph and run by run.
std::vector<TComplementAt> FindComplements(const TRichText& Paras)
{
    std::vector<TComplementAt> at;
    for (std::size_t p = 0; p < Paras.size(); ++p)
        for (std::size_t r = 0; r < Paras[p].Runs.size(); ++r)
            if (Paras[p].Runs[r].Compl)
                at.push_back({p, r});
    return at;
}

std::u16string TRichPara::PlainText() const
{
    std::u16string s;
    for (const TRun& r : Runs)
        s += r.Text;
    return s;
}

TRichPara TRichPara::Picture(TImageKind AKind, TBytes AData, float AW, float AH)
{
    TRichPara p;
    // The picture is shared as const data, so copies of the paragraph share its bytes.
    p.Image = std::make_shared<const TRichImage>(TRichImage{AKind, std::move(AData), AW, AH});
    return p;
}

bool TRichPara::operator==(const TRichPara& B) const
{
    if (Runs != B.Runs || IsImage() != B.IsImage())
        return false;
    // Two pictures are equal when they are the same object or have equal content.
    return !IsImage() || Image == B.Image || *Image == *B.Image;
}

// A paragraph without runs, or whose runs hold only characters up to U+0020, is empty; a picture
// never is.
bool TRichPara::IsEmptyText() const
{
    if (IsImage())
        return false;
    for (const TRun& r : Runs)
        if (!TrimView(r.Text).empty())
            return false;
    return true;
}

namespace {

// Scratch buffers of finished builders; a huge one is not kept.
struct TScratchPool {
    // One pool per thread; it keeps at most 8 buffers, each of capacity up to 65536 characters.
    // Take hands out an empty string that may keep its capacity, sparing the next builder some
    // allocations.
    static constexpr std::size_t kKeep = 1 << 16;
    std::vector<std::u16string> Free;

    std::u16string Take()
    {
        if (Free.empty())
            return {};
        std::u16string s = std::move(Free.back());
        Free.pop_back();
        return s;
    }
    void Give(std::u16string& S)
    {
        if (S.capacity() > kKeep || Free.size() >= 8)
            return;
        S.clear();
        Free.push_back(std::move(S));
    }
};

TScratchPool& Scratch()
{
    thread_local TScratchPool pool;
    return pool;
}

} // namespace

TRichBuilder::TRichBuilder() : FText(Scratch().Take()), FNext(Scratch().Take()) {}

TRichBuilder::TRichBuilder(TParaSink ASink) : TRichBuilder()
{
    FSink = std::move(ASink);
}

TRichBuilder::~TRichBuilder()
{
    // The buffers go back to the pool of the thread that destroys the builder.
    Scratch().Give(FText);
    Scratch().Give(FNext);
}

// Texts of equal style are appended to the open run. Example: AddText("ab", s), AddText("cd", s),
// AddText("e", t) give the runs "abcd" and "e".
void TRichBuilder::AddText(std::u16string_view S, TRunStyle AStyle)
{
    if (S.empty())
        return;
    FLastWasImage = false;
    if (FHasText && FTextStyle == AStyle) {
        FText += S;
        return;
    }
    CloseRun();
    FText.assign(S);
    FTextStyle = AStyle;
    FHasText = true;
}

void TRichBuilder::CloseRun()
{
    if (!FHasText)
        return;
    // MakeRun copies the text, so FText keeps its capacity for the next run.
    FRuns.push_back(MakeRun(FText, FTextStyle));
    FText.clear();
    FHasText = false;
}

TRichPara TRichBuilder::TakePara()
{
    CloseRun();
    TRichPara para;
    para.Runs.reserve(FRuns.size());
    std::move(FRuns.begin(), FRuns.end(), std::back_inserter(para.Runs));
    FRuns.clear();
    return para;
}

void TRichBuilder::EndPara()
{
    // The paragraph mark that follows a picture belongs to it and yields no empty line.
    if (FLastWasImage && !HasRuns()) {
        FLastWasImage = false;
        return;
    }
    Put(TakePara());
    FLastWasImage = false;
}

void TRichBuilder::SoftBreak()
{
    // Ends a paragraph only when HasRuns reports content, so several soft breaks in a row make no
    // empty paragraphs.
    if (HasRuns())
        EndPara();
}

// Pending text becomes a paragraph of its own first; the picture then stands alone, and
// FLastWasImage lets the next EndPara pass without an empty line.
void TRichBuilder::AddImage(TImageKind AKind, TBytes AData, float AW, float AH)
{
    if (HasRuns())
        Put(TakePara());
    Put(TRichPara::Picture(AKind, std::move(AData), AW, AH));
    FLastWasImage = true;
}

// A complement always gets a run of its own with the default style and its ComplementText, never
// merged with the text around it.
void TRichBuilder::AddComplement(TTextComplement C)
{
    CloseRun();
    std::u16string text = ComplementText(C);
    FRuns.push_back(TRun{std::move(text), TRunStyle(), TComplementPtr(std::move(C))});
    FLastWasImage = false;
}

void TRichBuilder::Put(TRichPara&& Para)
{
    if (!FSink) {
        FParas.push_back(std::move(Para));
        return;
    }
    // Blank paragraphs before the first other one are dropped, the ones after
    // it wait: they are dropped too when nothing else follows.
    if (Para.IsEmptyText()) {
        // FSunk tells whether a non-blank paragraph has gone to the sink yet; only after it are
        // blank ones held back.
        if (FSunk)
            FParas.push_back(std::move(Para));
        return;
    }
    for (TRichPara& blank : FParas)
        FSink(std::move(blank));
    FParas.clear();
    FSink(std::move(Para));
    FSunk = true;
}

TRichText TRichBuilder::Build()
{
    if (HasRuns())
        EndPara();
    // With a sink every paragraph has been handed on, and blank ones still waiting belong to the
    // end, so they are dropped and the result is empty.
    if (FSink) {
        FParas.clear();
        return {};
    }
    // Example: blank, A, blank, B, blank becomes A, blank, B; blank paragraphs inside the text
    // stay.
    std::size_t first = 0;
    std::size_t last = FParas.size();
    while (first < last && FParas[first].IsEmptyText())
        ++first;
    while (last > first && FParas[last - 1].IsEmptyText())
        --last;
    // Moved out whole rather than copied: a long text may have millions of paragraphs.
    FParas.erase(FParas.begin() + static_cast<std::ptrdiff_t>(last), FParas.end());
    FParas.erase(FParas.begin(), FParas.begin() + static_cast<std::ptrdiff_t>(first));
    return std::move(FParas);
}

TGaebItem* TGaebItem::AddChild(TGaebItemKind AKind)
{
    auto child = std::make_unique<TGaebItem>(AKind);
    child->Parent = this;
    Children.push_back(std::move(child));
    // Children owns the child; the pointer returned stays valid when the vector grows, since only
    // the unique_ptr moves.
    return Children.back().get();
}

void TGaebItem::SetOZ(std::u16string_view AOZ)
{
    OZ = AOZ;
    // OZRaw is cleared so it never disagrees with an OZ set here.
    OZRaw.clear();
}

void TGaebItem::SetKurztext(std::u16string_view AText)
{
    Kurztext = AText;
}

TLangtext& TLangtext::operator=(TRichText AParas)
{
    FParas = std::move(AParas);
    // Assigned paragraphs replace any deferred read.
    FRead = nullptr;
    return *this;
}

// Only the function and the item are kept; AItem must outlive this text, as the read runs later
// with it.
void TLangtext::Defer(TReadFn ARead, const TGaebItem& AItem)
{
    FParas.clear();
    FRead = ARead;
    FItem = &AItem;
}

const TRichText& TLangtext::Paras() const
{
    // Although const, the first call builds the paragraphs and caches them; afterwards the read
    // function is gone and never runs again.
    if (FRead) {
        TRichBuilder builder;
        FRead(*FItem, builder);
        FParas = builder.Build();
        FRead = nullptr;
    }
    return FParas;
}

TRichText& TLangtext::Edit()
{
    // Forces the deferred build first, so an edit changes the real paragraphs and no later read
    // overwrites it.
    Paras();
    return FParas;
}

TLangtext::TPeek::TPeek(const TLangtext& Text) : FParas(&Text.FParas)
{
    // A deferred text is read into the peek's own copy and is not cached, so the text itself stays
    // deferred; otherwise the peek points at the stored paragraphs.
    if (Text.FRead) {
        TRichBuilder builder;
        Text.FRead(*Text.FItem, builder);
        FOwn = builder.Build();
        FParas = &FOwn;
    }
}

void TLangtext::ForEachPara(const std::function<void(const TRichPara&)>& Visit) const
{
    if (!FRead) {
        for (const TRichPara& p : FParas)
            Visit(p);
        return;
    }
    // Streamed through a sink, so the text is never held whole. The sink skips leading blank
    // paragraphs and drops trailing ones just as Build trims them, so the visits and their indexes
    // match the built paragraphs.
    TRichBuilder builder([&Visit](TRichPara&& Para) { Visit(Para); });
    FRead(*FItem, builder);
    builder.Build();
}

void TGaebItem::SetLangtext(TRichText AParas)
{
    Langtext = std::move(AParas);
    LangtextEdited = true;
}

void TGaebItem::SetComplementValue(TComplementAt At, std::u16string_view Value)
{
    // Edit builds a deferred text first; a position outside the paragraphs or runs is ignored
    // without marking the item.
    TRichText& paras = Langtext.Edit();
    if (At.Para >= paras.size() || At.Run >= paras[At.Para].Runs.size())
        return;
    ::SetComplementValue(paras[At.Para].Runs[At.Run], Value);
    ComplementsEdited = true;
}

void TGaebItem::SetMenge(double AMenge)
{
    Menge = AMenge;
    HasMenge = true;
    // HasGP is cleared so a stored total no longer stands once the price inputs change.
    HasGP = false;
}

void TGaebItem::ClearMenge()
{
    HasMenge = false;
    HasGP = false;
}

void TGaebItem::SetME(std::u16string_view AME)
{
    ME = AME;
}

void TGaebItem::SetEP(double AEP)
{
    EP = AEP;
    HasEP = true;
    HasGP = false;
}

void TGaebItem::ClearEP()
{
    HasEP = false;
    HasGP = false;
}

TItemEditState TItemEditState::Of(const TGaebItem& Item, bool AWithLangtext)
{
    // The long text is copied only when AWithLangtext is set, and ApplyTo restores it only then,
    // leaving the item's current long text alone otherwise.
    TItemEditState s;
    s.WithLangtext = AWithLangtext;
    s.OZ = Item.OZ;
    s.OZRaw = Item.OZRaw;
    s.Kurztext = Item.Kurztext;
    s.ME = Item.ME;
    if (AWithLangtext)
        s.Langtext = Item.Langtext;
    s.LangtextEdited = Item.LangtextEdited;
    s.ComplementsEdited = Item.ComplementsEdited;
    s.Menge = Item.Menge;
    s.EP = Item.EP;
    s.HasMenge = Item.HasMenge;
    s.HasEP = Item.HasEP;
    s.HasGP = Item.HasGP;
    return s;
}

void TItemEditState::ApplyTo(TGaebItem& Item) const
{
    Item.OZ = OZ;
    Item.OZRaw = OZRaw;
    Item.Kurztext = Kurztext;
    Item.ME = ME;
    if (WithLangtext)
        Item.Langtext = Langtext;
    Item.LangtextEdited = LangtextEdited;
    Item.ComplementsEdited = ComplementsEdited;
    Item.Menge = Menge;
    Item.EP = EP;
    Item.HasMenge = HasMenge;
    Item.HasEP = HasEP;
    Item.HasGP = HasGP;
}

int TGaebItem::Depth() const
{
    int d = 0;
    for (const TGaebItem* p = Parent; p; p = p->Parent)
        ++d;
    return d;
}

double RoundPosTotal(double X)
{
    // Divide by the double nearest to 1/100 rather than multiplying by 100, so
    // that 1.005 (stored slightly below) rounds to 1.00 as the format expects.
    if (X >= 0)
        return std::trunc(X / 0.01 + 0.5) * 0.01;
    // Negative totals round away from zero as well: -0.126 gives -12.6 hundredths, less 0.5 is
    // -13.1, truncated -13, so -0.13.
    return std::trunc(X / 0.01 - 0.5) * 0.01;
}

bool TGaebItem::PosTotal(double& Value) const
{
    // A total from EP and quantity takes precedence over a stored GP. Example: EP 48.50 and
    // quantity 3 give 145.50 whatever GP holds.
    if (HasEP && HasMenge) {
        Value = RoundPosTotal(EP * Menge);
        return true;
    }
    if (HasGP) {
        Value = GP;
        return true;
    }
    Value = 0;
    return false;
}

double TGaebItem::Total() const
{
    // A range sums its children recursively; an excluded position, a position without a total, and
    // a remark all count 0.
    switch (Kind) {
    case gkBereich: {
        double sum = 0;
        for (const auto& c : Children)
            sum += c->Total();
        return sum;
    }
    case gkPosition: {
        double v = 0;
        if (Excluded || !PosTotal(v))
            return 0;
        return v;
    }
    case gkHinweis:
        break;
    }
    return 0;
}

bool TGaebItem::HasPrices() const
{
    // A position counts with a unit price or a total anywhere below; a quantity alone does not.
    if (Kind == gkPosition && (HasEP || HasGP))
        return true;
    for (const auto& c : Children)
        if (c->HasPrices())
            return true;
    return false;
}

TGaebDoc::TGaebDoc() = default;
TGaebDoc::~TGaebDoc() = default;

bool TGaebDoc::HasPrices() const
{
    for (const auto& i : Items)
        if (i->HasPrices())
            return true;
    return false;
}

double TGaebDoc::Total() const
{
    double sum = 0;
    for (const auto& i : Items)
        sum += i->Total();
    return sum;
}

std::u16string_view TrimView(std::u16string_view S)
{
    std::size_t b = 0;
    std::size_t e = S.size();
    // Every character up to U+0020, control characters included, counts as blank.
    while (b < e && S[b] <= u' ')
        ++b;
    while (e > b && S[e - 1] <= u' ')
        --e;
    return S.substr(b, e - b);
}

bool AllDigits(std::u16string_view S)
{
    // An empty text is no number of digits.
    if (S.empty())
        return false;
    for (char16_t c : S)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

std::u16string Trim(std::u16string_view S)
{
    return std::u16string(TrimView(S));
}

std::u16string TrimLeft(std::u16string_view S)
{
    std::size_t b = 0;
    while (b < S.size() && S[b] <= u' ')
        ++b;
    return std::u16string(S.substr(b));
}

std::u16string TrimRight(std::u16string_view S)
{
    std::size_t e = S.size();
    while (e > 0 && S[e - 1] <= u' ')
        --e;
    return std::u16string(S.substr(0, e));
}

TRun MakeRun(std::u16string_view Text, TRunStyle Style)
{
    return TRun{std::u16string(Text), Style};
}

std::u16string ParasToPlain(const TRichText& Paras)
{
    // One pass straight into the result, with no text copied on the way: a
    // short text may be as long as its file. Each paragraph is trimmed, the
    // non-empty ones are joined by a blank, TABs become blanks and every run
    // of blanks folds to one.
    std::size_t size = 0;
    // One extra per run leaves room for the blanks that join paragraphs, so the result needs no
    // reallocation.
    for (const TRichPara& p : Paras)
        for (const TRun& r : p.Runs)
            size += r.Text.size() + 1;
    std::u16string out;
    out.reserve(size);
    for (const TRichPara& p : Paras) {
        // The paragraph's trimmed extent: from its first to its last character above U+0020.
        std::size_t firstRun = p.Runs.size(), firstAt = 0, lastRun = 0, lastEnd = 0;
        for (std::size_t r = 0; r < p.Runs.size(); ++r) {
            const std::u16string& t = p.Runs[r].Text;
            for (std::size_t i = 0; i < t.size(); ++i) {
                if (t[i] > u' ') {
                    if (firstRun == p.Runs.size()) {
                        firstRun = r;
                        firstAt = i;
                    }
                    break;
                }
            }
            for (std::size_t i = t.size(); i > 0; --i) {
                if (t[i - 1] > u' ') {
                    lastRun = r;
                    lastEnd = i;
                    break;
                }
            }
        }
        // A paragraph with nothing above U+0020 adds neither text nor a separating blank.
        if (firstRun == p.Runs.size())
            continue;
        if (!out.empty())
            out += u' ';
        for (std::size_t r = firstRun; r <= lastRun; ++r) {
            const std::u16string& t = p.Runs[r].Text;
            const std::size_t from = r == firstRun ? firstAt : 0;
            const std::size_t to = r == lastRun ? lastEnd : t.size();
            for (std::size_t i = from; i < to; ++i) {
                char16_t c = t[i];
                if (c == u'\t')
                    c = u' ';
                // Only TAB becomes a blank; other control characters inside the trimmed extent are
                // copied as they stand.
                if (c == u' ' && !out.empty() && out.back() == u' ')
                    continue;
                out += c;
            }
        }
    }
    return out;
}

void AppendParas(TRichText& Dest, const TRichText& Src)
{
    if (Src.empty())
        return;
    // An empty paragraph separates the appended text from what Dest already holds; an empty Src
    // adds nothing.
    if (!Dest.empty())
        Dest.emplace_back();
    Dest.insert(Dest.end(), Src.begin(), Src.end());
}

namespace {

// Lines end at CR LF, a lone CR or a lone LF; empty lines are kept.
template <typename TBuilder>
void AddPlainLines(std::u16string_view S, TBuilder& B)
{
    std::size_t i = 0;
    for (;;) {
        std::size_t e = i;
        while (e < S.size() && S[e] != u'\r' && S[e] != u'\n')
            ++e;
        std::u16string_view line = S.substr(i, e - i);
        // Only trailing blanks are cut; leading blanks stay. Each line becomes a paragraph, even
        // an empty one: "a\r\n\r\nb" gives "a", "" and "b".
        while (!line.empty() && line.back() <= u' ')
            line.remove_suffix(1);
        B.AddText(line, TRunStyle());
        B.EndPara();
        if (e >= S.size())
            break;
        // CR LF counts as one break; a lone CR or LF as one each.
        i = e + ((S[e] == u'\r' && e + 1 < S.size() && S[e + 1] == u'\n') ? 2 : 1);
    }
}

} // namespace

void AddPlainText(std::u16string_view S, TRichBuilder& B)
{
    AddPlainLines(S, B);
}

TRichText PlainTextToParas(std::u16string_view S)
{
    TRichBuilder b;
    AddPlainLines(S, b);
    return b.Build();
}

std::u16string PlainTextToLine(std::u16string_view S)
{
    TPlainBuilder b;
    AddPlainLines(S, b);
    return b.Build();
}

void TPlainBuilder::EndPara()
{
    // Each paragraph is trimmed and joined to the line with one blank; TABs become blanks and runs
    // of blanks fold, as in ParasToPlain. An empty paragraph adds nothing.
    const std::u16string_view t = TrimView(FPara);
    if (!t.empty()) {
        if (!FLine.empty())
            FLine += u' ';
        for (char16_t c : t) {
            if (c == u'\t')
                c = u' ';
            if (c == u' ' && !FLine.empty() && FLine.back() == u' ')
                continue;
            FLine += c;
        }
    }
    FPara.clear();
}

std::u16string TPlainBuilder::Build()
{
    EndPara();
    // FLine is moved out, so the builder is spent after Build.
    return std::move(FLine);
}

namespace {

// Converts plain notation (full stop as decimal separator, optional sign and
// exponent) to a double, independent of the locale.
bool ConvertPlainNumber(std::u16string_view S, double& V)
{
    std::string ascii;
    ascii.reserve(S.size());
    for (char16_t c : S) {
        // Any other character, a comma or blank included, rejects the whole text.
        bool ok = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E';
        if (!ok)
            return false;
        ascii += static_cast<char>(c);
    }
    std::string_view sv = ascii;
    // from_chars takes no plus sign, so one is removed; "++1" or a lone "+" is refused. Example:
    // "-3.5e2" gives -350; "1e999" overflows and fails.
    if (!sv.empty() && sv.front() == '+')
        sv.remove_prefix(1);
    if (sv.empty() || sv.front() == '+')
        return false;
    double d = 0;
    auto [ptr, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), d);
    if (ec != std::errc() || ptr != sv.data() + sv.size() || !std::isfinite(d))
        return false;
    V = d;
    return true;
}

} // namespace

bool ParseGaebNumber(std::u16string_view S, double& V)
{
    V = 0;
    std::u16string t;
    for (char16_t c : TrimView(S))
        if (c != u' ')
            t += c;
    if (t.empty())
        return false;
    // With a comma present, full stops group thousands and the comma is the decimal sign:
    // "1.234,56" becomes 1234.56. Without a comma the full stop is the decimal sign, so "1.234" is
    // 1.234.
    if (t.find(u',') != std::u16string::npos) {
        std::u16string d;
        for (char16_t c : t) {
            if (c == u'.')
                continue;
            d += (c == u',') ? u'.' : c;
        }
        t = d;
    }
    return ConvertPlainNumber(t, V);
}

bool ParseInvariantNumber(std::u16string_view S, double& V)
{
    V = 0;
    // Unlike ParseGaebNumber no blanks are removed inside, so "1 234" fails.
    std::u16string_view t = TrimView(S);
    if (t.empty())
        return false;
    return ConvertPlainNumber(t, V);
}

std::u16string DPName(std::u16string_view DP)
{
    int n = 0;
    std::u16string_view t = TrimView(DP);
    std::string ascii;
    for (char16_t c : t)
        ascii += (c < 128) ? static_cast<char>(c) : '?';
    auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), n);
    if (ec != std::errc() || ptr != ascii.data() + ascii.size())
        n = 0;
    switch (n) {
    case 81: return u"Leistungsbeschreibung";
    case 82: return u"Kostenanschlag";
    case 83: return u"Angebotsaufforderung";
    case 84: return u"Angebotsabgabe";
    case 85: return u"Nebenangebot";
    case 86: return u"Auftragserteilung";
    default: return u"Leistungsverzeichnis";
    }
}
