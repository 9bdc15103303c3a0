#include "pdf/GaebPdf.h"

#include "model/BidderEntries.h"
#include "model/NumberFormat.h"

#include <algorithm>
#include <cmath>

using namespace ReportGeometry;

namespace {

constexpr float Right = 550; // right edge of rules, totals and right-aligned texts
constexpr float TabWidth = 36;

std::u16string Num2(int V)
{
    std::u16string s;
    s += static_cast<char16_t>(u'0' + V / 10 % 10);
    s += static_cast<char16_t>(u'0' + V % 10);
    return s;
}

std::u16string DateText(const TDateTime& t)
{
    return Num2(t.Day) + u"." + Num2(t.Month) + u"." + IntText(t.Year);
}

// Breaks runs of text into lines of at most MaxW points. Lines are appended to
// Lines; the first one takes the pending ordinal number.
class TLineWrapper {
public:
    TLineWrapper(float AX, float AMaxW, float ASize, TLines& ALines, std::u16string& AOZ)
        : X(AX), MaxW(AMaxW), Size(ASize), Lines(ALines), OZ(AOZ)
    {
    }

    void Run(std::u16string_view T, TRunStyle Style)
    {
        std::size_t i = 0;
        while (i < T.size()) {
            char16_t ch = T[i];
            if (ch == u'\t') {
                float target = (std::floor(C / TabWidth) + 1) * TabWidth;
                if (target > MaxW) {
                    FlushLine();
                    Wrapped = true;
                } else {
                    C = target;
                    Merge = false;
                }
                ++i;
            } else if (ch == u' ') {
                std::size_t j = i;
                while (j < T.size() && T[j] == u' ')
                    ++j;
                std::u16string_view blanks = T.substr(i, j - i);
                i = j;
                if (Wrapped && C == 0)
                    continue;
                float w = TPdfDocument::TextWidth(blanks, TReport::StyleToFont(Style), Size);
                if (C + w > MaxW)
                    continue;
                if (!Segs.empty()) {
                    AddSegment(blanks, Style, w);
                } else {
                    // Leading blanks indent the line without a segment.
                    C += w;
                    Merge = false;
                }
            } else {
                std::size_t j = i;
                while (j < T.size() && T[j] != u' ' && T[j] != u'\t')
                    ++j;
                AddWord(T.substr(i, j - i), Style);
                i = j;
            }
        }
    }

    void FlushLine()
    {
        TLL l;
        l.Kind = lkText;
        l.H = 1.28f * Size;
        l.Size = Size;
        l.Segs = std::move(Segs);
        l.OZ = std::move(OZ);
        Lines.push_back(std::move(l));
        OZ.clear();
        Segs.clear();
        C = 0;
        Merge = false;
    }

private:
    void AddSegment(std::u16string_view T, TRunStyle Style, float W)
    {
        if (Merge && !Segs.empty() && Segs.back().Style == Style)
            Segs.back().Text += T;
        else
            Segs.push_back(TSeg{std::u16string(T), Style, X + C});
        C += W;
        Merge = true;
    }

    void AddWord(std::u16string_view Word, TRunStyle Style)
    {
        TPdfFont font = TReport::StyleToFont(Style);
        float w = TPdfDocument::TextWidth(Word, font, Size);
        if (C > 0 && C + w > MaxW) {
            FlushLine();
            Wrapped = true;
        }
        if (w <= MaxW) {
            AddSegment(Word, Style, w);
            return;
        }
        // Longer than a whole line: break between characters, keeping the two
        // halves of a surrogate pair together. The piece's width is summed as it
        // grows, so characters without width cannot make a line quadratic.
        std::u16string acc;
        long long accUnits = 0;
        std::size_t i = 0;
        while (i < Word.size()) {
            std::size_t n = 1;
            if (Word[i] >= 0xD800 && Word[i] <= 0xDBFF && i + 1 < Word.size() && Word[i + 1] >= 0xDC00
                && Word[i + 1] <= 0xDFFF)
                n = 2;
            std::u16string_view ch = Word.substr(i, n);
            i += n;
            const long long chUnits = TPdfDocument::TextUnits(ch, font);
            if (!acc.empty() && C + TPdfDocument::UnitsToPoints(accUnits + chUnits, Size) > MaxW) {
                AddSegment(acc, Style, TPdfDocument::UnitsToPoints(accUnits, Size));
                FlushLine();
                Wrapped = true;
                acc.clear();
                accUnits = 0;
            }
            acc += ch;
            accUnits += chUnits;
        }
        if (!acc.empty())
            AddSegment(acc, Style, TPdfDocument::UnitsToPoints(accUnits, Size));
    }

    const float X, MaxW, Size;
    TLines& Lines;
    std::u16string& OZ;
    std::vector<TSeg> Segs;
    float C = 0;         // cursor, relative to X
    bool Wrapped = false; // an automatic break happened in this call
    bool Merge = false;   // the next piece may extend the last segment
};

} // namespace

TReport::TReport(const TGaebDoc& ADoc, std::u16string_view ASource, bool AFormular, const TDateTime& AStamp)
    : Pdf(std::make_unique<TPdfDocument>()), Doc(ADoc), SourceName(ASource), Stamp(AStamp)
{
    Prices = Doc.HasPrices();
    Cur = Doc.Waehrung.empty() ? u"EUR" : Doc.Waehrung;
    DPText = DPName(Doc.DP);
    if (!Doc.DP.empty())
        DPText += u" (DA " + Doc.DP + u")";
    FormMode = AFormular && !Prices;
}

TReport::~TReport() = default;

void TReport::Execute(const std::string& FileName)
{
    Layout();
    Pdf->SaveToFile(FileName);
}

void TReport::Layout()
{
    Pdf->Title = Trim(u"LV " + Doc.LVName + u" " + Doc.LVBez);
    Pdf->Subject = Trim(Doc.PrjBez + u" " + DPText);
    Pdf->Creator = u"Brisolt der Velmarc GmbH";
    Pdf->CreationDate = Stamp;
    if (FormMode)
        for (const TBidderEntry& e : CollectBidderEntries(Doc))
            EntryKeys.emplace(e.Item, e.Key);
    NewPage();
    DrawCover();
    DrawVorbemerkungen();
    // An LV of positions without ranges carries its running total itself.
    bool anyRange = false, anyPosition = false;
    for (const auto& item : Doc.Items) {
        anyRange = anyRange || item->Kind == gkBereich;
        anyPosition = anyPosition || item->Kind == gkPosition;
    }
    if (anyPosition && !anyRange)
        FCarry.push_back(TCarryScope{nullptr, false, 0, {}});
    DrawItems(Doc.Items, 0);
    FCarry.clear();
    DrawSummary();
    DrawFooters();
}

void TReport::NewPage()
{
    // A range running over the page break carries its total: "Übertrag" at
    // the foot of this page and again at the top of the next.
    TLL carry;
    const bool carried = Pdf->PageCount() > 0 && CarryLine(carry);
    if (carried) {
        Y = ContentLimit - CarryHeight;
        DrawPlaced(carry);
    }
    Pdf->AddPage();
    DrawPageHeader();
    Y = ContentTop;
    if (carried) {
        // The top line's field shows the foot line's field, which exists now.
        if (!carry.FieldGP.empty()) {
            carry.CalcGP = SumScript({carry.FieldGP});
            carry.FieldGP = u"Vortrag_" + IntText(CarryNo);
        }
        DrawPlaced(carry);
        Y += carry.H + CarryTopGap;
    }
    FPageTop = Y;
}

const TReport::TCarryScope* TReport::CarriedScope() const
{
    for (auto it = FCarry.rbegin(); it != FCarry.rend(); ++it)
        if (it->Open)
            return &*it;
    return nullptr;
}

float TReport::ContentBottom() const
{
    // Reserved as soon as a range is begun, before its heading is drawn, so
    // that drawing the heading does not move the bottom under lines kept with it.
    return FCarry.empty() ? ContentLimit : ContentLimit - CarryHeight;
}

void TReport::CarryItem(const TGaebItem& Item)
{
    if (FCarry.empty())
        return;
    TCarryScope& scope = FCarry.back();
    // The LV's top level has no heading: it carries once its first item is printed.
    scope.Open = true;
    scope.Amount += Item.Total();
    auto f = ItemField.find(&Item);
    if (f != ItemField.end())
        scope.Fields.push_back(f->second);
}

void TReport::DrawPlaced(const TLL& L)
{
    DrawLine(L);
    if (KeepJournal)
        Journal.push_back(TPlacedLine{Pdf->PageCount() - 1, Y, L});
}

void TReport::DrawPageHeader()
{
    std::u16string title = Doc.PrjBez.empty() ? Doc.PrjName : Doc.PrjBez;
    Pdf->TextOut(45, 30, TPdfDocument::FitText(title, pfBold, 9, 240), pfBold, 9, 0);
    std::u16string lv = Doc.LVBez;
    if (!Doc.LVName.empty())
        lv = u"LV " + Doc.LVName + u" \u2013 " + Doc.LVBez;
    Pdf->TextRight(Right, 30, TPdfDocument::FitText(lv, pfBold, 9, 250), pfBold, 9, 0);
    Pdf->TextOut(45, 41, DPText, pfRegular, 7.5f, 0.4f);
    if (!Doc.LVDatum.empty())
        Pdf->TextRight(Right, 41, u"Stand: " + Doc.LVDatum, pfRegular, 7.5f, 0.4f);
    Pdf->Line(45, 46, Right, 46, 0.8f, 0);
    Pdf->TextOut(45, 59, u"OZ", pfBold, 7.5f, 0.3f);
    Pdf->TextOut(100, 59, u"Leistungsbeschreibung", pfBold, 7.5f, 0.3f);
    Pdf->TextRight(352, 59, u"Menge", pfBold, 7.5f, 0.3f);
    Pdf->TextOut(358, 59, u"ME", pfBold, 7.5f, 0.3f);
    Pdf->TextRight(455, 59, u"EP [" + Cur + u"]", pfBold, 7.5f, 0.3f);
    Pdf->TextRight(Right, 59, u"GP [" + Cur + u"]", pfBold, 7.5f, 0.3f);
    Pdf->Line(45, 63, Right, 63, 0.3f, 0.5f);
}

void TReport::DrawFooters()
{
    const int count = Pdf->PageCount();
    const std::u16string created =
        u"   \u00B7   erstellt am " + DateText(Stamp) + u" mit Brisolt der Velmarc GmbH";
    const float room = std::max(60.0f, 435 - TPdfDocument::TextWidth(created, pfRegular, 7));
    const std::u16string left = TPdfDocument::FitText(SourceName, pfRegular, 7, room) + created;
    for (int i = 0; i < count; ++i) {
        Pdf->SelectPage(i);
        Pdf->Line(45, 801.89f, Right, 801.89f, 0.3f, 0.5f);
        Pdf->TextOut(45, 811.89f, left, pfRegular, 7, 0.4f);
        Pdf->TextRight(Right, 811.89f, u"Seite " + IntText(i + 1) + u" von " + IntText(count), pfRegular, 7.5f,
            0.25f);
    }
}

TPdfFont TReport::StyleToFont(TRunStyle Style)
{
    bool bold = Style.Has(rsBold);
    bool italic = Style.Has(rsItalic);
    if (bold && italic)
        return pfBoldItalic;
    if (bold)
        return pfBold;
    if (italic)
        return pfItalic;
    return pfRegular;
}

void TReport::WrapRuns(const std::vector<TRun>& Runs, float X, float MaxW, float Size, TRunStyle Extra,
    TLines& Lines, std::u16string& OZ)
{
    TLineWrapper w(X, MaxW, Size, Lines, OZ);
    for (const TRun& r : Runs) {
        TRunStyle style = r.Style;
        for (TRunStyleItem s : {rsBold, rsItalic, rsUnderline})
            if (Extra.Has(s))
                style.Include(s);
        w.Run(r.Text, style);
    }
    // Always one line, so an empty text still leaves an empty line.
    w.FlushLine();
}

void TReport::TextToLines(std::u16string_view S, TRunStyle Style, float X, float MaxW, float Size, TLines& Lines,
    std::u16string& OZ)
{
    std::vector<TRun> runs;
    if (!S.empty())
        runs.push_back(TRun{std::u16string(S), Style});
    WrapRuns(runs, X, MaxW, Size, TRunStyle{}, Lines, OZ);
}

void TReport::ParasToLines(const TRichText& Paras, float X, float MaxW, float Size, TLines& Lines,
    std::u16string& OZ)
{
    for (const TRichPara& p : Paras) {
        if (!p.IsImage()) {
            WrapRuns(p.Runs, X, MaxW, Size, TRunStyle{}, Lines, OZ);
            continue;
        }
        const TRichImage& picture = *p.Image;
        int pxW = 0, pxH = 0;
        int img = Pdf->AddImage(picture.Kind, picture.Data, pxW, pxH);
        if (img == PdfImageTooLarge) {
            PictureTooLarge(picture.Data, pxW, pxH);
        } else if (img < 0) {
            TextToLines(u"[Grafik nicht darstellbar]", TRunStyle{rsItalic}, X, MaxW, Size, Lines, OZ);
            continue;
        }
        float w = picture.W, h = picture.H;
        if (w <= 0 || h <= 0) {
            // No stored size: the pixel size at 96 pixels per inch.
            w = 0.75f * static_cast<float>(pxW);
            h = 0.75f * static_cast<float>(pxH);
        }
        if (w > MaxW) {
            h = h * MaxW / w;
            w = MaxW;
        }
        if (h > MaxImageHeight) {
            w = w * MaxImageHeight / h;
            h = MaxImageHeight;
        }
        if (img < 0) {
            // The placeholder takes the picture's place, but never so little that its text would not fit.
            img = -1;
            w = std::min(MaxW, std::max(w, TPdfDocument::TextWidth(PictureTooLargeText, pfRegular, 9) + 12));
            h = std::max(h, 20.0f);
        }
        TLL l;
        l.Kind = lkImage;
        l.Img = img;
        l.ImgX = X;
        l.ImgW = w;
        l.ImgH = h;
        l.H = h + 6;
        l.Size = Size;
        l.OZ = std::move(OZ);
        OZ.clear();
        Lines.push_back(std::move(l));
    }
}

void TReport::PictureTooLarge(std::string_view Data, int PxW, int PxH)
{
    // A logo repeated in every position is reported once.
    if (!FRefusedPictures.insert(PictureKey(Data)).second)
        return;
    std::u16string where = FPlace.empty() ? std::u16string() : FPlace + u": ";
    Warnings.push_back(where + u"Ein Bild mit " + IntText(PxW) + u" \u00D7 " + IntText(PxH)
        + u" Pixeln ist zu gro\u00DF (h\u00F6chstens " + IntText(static_cast<int>(PdfMaxImagePixels / 1'000'000))
        + u" Megapixel) und steht im PDF nur als Platzhalter.");
}

void TReport::AddHeading(std::u16string_view OZ, std::u16string_view Text, float Size)
{
    TPendingHeading heading;
    std::u16string oz(OZ);
    TextToLines(Text, TRunStyle{rsBold}, TextX, TextW, Size, heading.Lines, oz);
    for (TLL& l : heading.Lines) {
        l.Kind = lkHead;
        l.H = 1.28f * Size + 5;
    }
    TLL gap;
    gap.Kind = lkGap;
    gap.H = 7;
    heading.Lines.push_back(gap);
    FPendingHeadings.push_back(std::move(heading));
}

void TReport::PlaceBlock(const TLines& Block, bool KeepTogether)
{
    // Waiting headings go first; they open their ranges once drawn.
    TLines merged;
    std::vector<int> opens; // per merged line: the scope its drawing opens, or -1
    std::size_t headCount = 0;
    if (!FPendingHeadings.empty()) {
        for (TPendingHeading& h : FPendingHeadings) {
            for (TLL& l : h.Lines) {
                merged.push_back(std::move(l));
                opens.push_back(-1);
            }
            opens.back() = h.Scope;
        }
        FPendingHeadings.clear();
        headCount = merged.size();
        merged.insert(merged.end(), Block.begin(), Block.end());
        opens.resize(merged.size(), -1);
    }
    const TLines& lines = headCount > 0 ? merged : Block;
    const std::size_t n = lines.size();

    // The room the block's first line asks for: the first two lines of a
    // block stay together, and a line never parts from the quantity line that
    // follows it.
    auto need = [&](std::size_t i) {
        float h = lines[i].H;
        if (i == headCount && n - headCount > 1)
            h += lines[i + 1].H;
        if (i + 1 < n && lines[i + 1].Kind == lkQty)
            h += lines[i + 1].H;
        return h;
    };

    float total = 0;
    for (const TLL& l : lines)
        total += l.H;
    // A block that fits on an empty page moves there whole when less than 30 %
    // of this page is left, or always when it is to be kept together.
    const float bottom = ContentBottom();
    const float freshRoom = bottom - ContentTop - (CarriedScope() ? CarryHeight + CarryTopGap : 0);
    if (Y + total > bottom && total <= freshRoom && (KeepTogether || bottom - Y < MoveRoom))
        NewPage();

    for (std::size_t i = 0; i < n; ++i) {
        const TLL& l = lines[i];
        float room = need(i);
        if (i < headCount) {
            // Headings keep with the first lines of what follows them, and
            // leave some room below them on their page.
            float heads = 0, headLines = 0;
            for (std::size_t k = i; k < headCount; ++k) {
                heads += lines[k].H;
                if (lines[k].Kind == lkHead)
                    headLines += lines[k].H;
            }
            room = std::max(headLines + HeadingRoom, heads + (headCount < n ? need(headCount) : 0));
        }
        if (Y + room > ContentBottom() && Y > FPageTop + PageTopSlack)
            NewPage();
        if (l.Kind == lkGap && Y <= FPageTop + PageTopSlack)
            continue;
        DrawPlaced(l);
        Y += l.H;
        if (i < opens.size() && opens[i] >= 0)
            FCarry[static_cast<std::size_t>(opens[i])].Open = true;
    }
}

int CreateLvPdf(const TGaebDoc& ADoc, const std::string& FileName, std::u16string_view ASource, bool AFormular,
    double UStSatz, const TDateTime& Stamp, std::vector<std::u16string>* Warnings)
{
    TReport report(ADoc, ASource, AFormular, Stamp);
    report.UStSatz = UStSatz;
    report.Execute(FileName);
    if (Warnings)
        Warnings->insert(Warnings->end(), report.Warnings.begin(), report.Warnings.end());
    return report.Pdf->PageCount();
}
