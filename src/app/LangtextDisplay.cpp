/*
 * Turns a long text's paragraphs into display blocks for a read-only pane. BuildLangtextDisplay
 * walks the paragraphs in order until the paragraph or character budget runs out. Each image
 * paragraph becomes a picture block, consecutive TAB-ended paragraphs become one table block whose
 * rows SplitCells cuts into cells, and any other paragraph becomes a text block. A More block then
 * counts the paragraphs not built, and MoreBudget doubles the budget for the next build.
 * PictureShownSize and PictureBlockForKey work on the built blocks, and DisplayFieldOf turns a
 * bidder's complement run into a clickable field.
 */
#include "app/LangtextDisplay.h"

#include "model/NumberFormat.h"
#include "model/RichPicture.h"
#include "pdf/GaebPdf.h"
#include "pdf/PdfWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// 96 pixels per inch over 72 points per inch: a picture 72 points wide is shown 96 pixels wide.
constexpr double kPixelsPerPoint = 4.0 / 3.0; // 96 pixels per inch

// Counts UTF-16 code units, the unit in which the character budget is measured.
std::size_t TextLength(const std::vector<TRun>& Runs)
{
    std::size_t n = 0;
    for (const TRun& r : Runs)
        n += r.Text.size();
    return n;
}

// The readers end every table cell with a TAB, so a row's text ends in one.
bool IsTableRow(const TRichPara& Para)
{
    // Only the last run's last character decides, so an empty trailing run makes the paragraph a
    // text paragraph even when an earlier run ends in a TAB.
    return !Para.Runs.empty() && !Para.Runs.back().Text.empty() && Para.Runs.back().Text.back() == u'\t';
}

// The runs between the TABs of a row, each cell its own list; the TAB that
// ends the last cell opens none.
std::vector<TDisplayCell> SplitCells(const std::vector<TRun>& Runs)
{
    // Starts with one open cell, and each TAB closes the current cell and opens the next, so
    // "a\tb\t" gives the cells "a", "b" and an empty one.
    std::vector<TDisplayCell> cells(1);
    for (const TRun& run : Runs) {
        std::size_t start = 0;
        for (;;) {
            // One run may hold several cells and a TAB may stand anywhere in it, so the run is cut
            // by position, each piece keeping the run's style.
            const std::size_t tab = run.Text.find(u'\t', start);
            const std::size_t end = tab == std::u16string::npos ? run.Text.size() : tab;
            // Empty pieces, as between two adjacent TABs, add no run, which leaves that cell empty
            // rather than holding an empty run.
            if (end > start)
                cells.back().push_back(TRun{run.Text.substr(start, end - start), run.Style});
            if (tab == std::u16string::npos)
                break;
            cells.emplace_back();
            start = tab + 1;
        }
    }
    // Drops the cell opened by the row's closing TAB; since only rows ending in a TAB are passed,
    // at least one cell remains.
    cells.pop_back();
    // Blanks at a cell's ends (paragraph ends inside the cell in the file) only widen it.
    for (TDisplayCell& cell : cells) {
        // Runs of only blanks go from both ends, but the last run of a cell stays, so a blank cell
        // keeps one run that the trimming below empties and the check after it clears.
        while (!cell.empty() && TrimView(cell.front().Text).empty() && cell.size() > 1)
            cell.erase(cell.begin());
        while (!cell.empty() && TrimView(cell.back().Text).empty() && cell.size() > 1)
            cell.pop_back();
        if (cell.empty())
            continue;
        // Only the outermost runs are trimmed; blanks between inner runs stay as they are.
        cell.front().Text = TrimLeft(cell.front().Text);
        cell.back().Text = TrimRight(cell.back().Text);
        if (cell.size() == 1 && cell.front().Text.empty())
            cell.clear();
    }
    return cells;
}

// The runs cut after Keep characters, an ellipsis marking the cut.
std::vector<TRun> CutRuns(const std::vector<TRun>& Runs, std::size_t Keep)
{
    // Runs are taken whole until the remaining Keep falls inside one, which is cut to that many
    // units: runs "abc" and "defg" with Keep 5 give "abc" and "de", then the ellipsis; Keep 0
    // gives the ellipsis alone.
    std::vector<TRun> out;
    for (const TRun& r : Runs) {
        if (Keep == 0)
            break;
        out.push_back(TRun{r.Text.substr(0, Keep), r.Style});
        Keep -= out.back().Text.size();
    }
    // The ellipsis has the default style, not the style of the run it follows.
    out.push_back(TRun{u"\u2026", TRunStyle{}});
    return out;
}

// Below 1024 bytes the exact count is shown, else kilobytes rounded to the nearest: 1535 bytes
// give (1535 + 512) / 1024 = 1 KB, 1536 give 2 KB.
std::u16string SizeText(std::size_t Bytes)
{
    if (Bytes < 1024)
        return CountText(static_cast<long long>(Bytes)) + u" Byte";
    return CountText(static_cast<long long>((Bytes + 512) / 1024)) + u" KB";
}

TDisplayPicture DescribePicture(const std::shared_ptr<const TRichImage>& Image, int Number)
{
    TDisplayPicture p;
    p.Image = Image;
    p.Number = Number;
    const bool sized = PicturePixelSize(Image->Kind, Image->Data, p.PxW, p.PxH);
    // The product is taken in long long so that two large int dimensions cannot overflow before
    // the comparison.
    const bool tooLarge = sized && static_cast<long long>(p.PxW) * p.PxH > PdfMaxImagePixels;
    p.Drawable = sized && !tooLarge && (Image->Kind == ikPng || Image->Kind == ikJpeg);
    // A display size in points wins, scaled by 4/3: 300 × 150 points become 400 × 200 pixels;
    // without one the header's pixel size stands, 0 × 0 when it does not read.
    if (Image->W > 0 && Image->H > 0) {
        p.W = Image->W * kPixelsPerPoint;
        p.H = Image->H * kPixelsPerPoint;
    } else {
        p.W = p.PxW;
        p.H = p.PxH;
    }
    // A picture over the pixel limit names its pixel size in the box; other undrawable pictures
    // get the report's general words.
    if (tooLarge)
        p.Placeholder = std::u16string(PictureTooLargeText) + u" (" + CountText(p.PxW) + u" \u00D7 " + CountText(p.PxH) +
                        u" Pixel)";
    else if (!p.Drawable)
        p.Placeholder = PictureNotDrawable;

    // Caption parts are joined by middle dots; the kind name and the pixel size appear only where
    // known, the byte size always.
    p.Caption = u"Bild " + IntText(Number);
    if (!ImageKindName(Image->Kind).empty())
        p.Caption += u" \u00B7 " + std::u16string(ImageKindName(Image->Kind));
    if (sized)
        p.Caption += u" \u00B7 " + CountText(p.PxW) + u" \u00D7 " + CountText(p.PxH) + u" Pixel";
    p.Caption += u" \u00B7 " + SizeText(Image->Data.size());
    return p;
}

} // namespace

TLangtextDisplay BuildLangtextDisplay(const TRichText& Paras, TDisplayBudget Budget)
{
    TLangtextDisplay d;
    d.ParasTotal = Paras.size();
    std::size_t chars = 0;
    int pictures = 0;
    bool rowsOpen = false; // the last block is a table the next row joins
    std::size_t i = 0;
    for (; i < Paras.size(); ++i) {
        // Checked before each paragraph: once the counted text reaches Budget.Chars or
        // Budget.Paras paragraphs are taken, the build stops and the rest goes to the More block.
        if (i >= Budget.Paras || chars >= Budget.Chars)
            break;
        const TRichPara& para = Paras[i];
        // A picture counts toward the paragraph budget but adds no characters, and it ends any
        // open table, so rows after it start a new one.
        if (para.IsImage()) {
            TDisplayBlock b;
            b.Kind = TDisplayBlockKind::Picture;
            b.Picture = DescribePicture(para.Image, ++pictures);
            b.FirstPara = i;
            d.Blocks.push_back(std::move(b));
            rowsOpen = false;
            continue;
        }
        const std::size_t length = TextLength(para.Runs);
        if (IsTableRow(para)) {
            // The first row after anything else opens a table block; later rows reach it as
            // d.Blocks.back(), which rowsOpen guarantees is that table.
            if (!rowsOpen) {
                TDisplayBlock b;
                b.Kind = TDisplayBlockKind::Table;
                b.FirstPara = i;
                d.Blocks.push_back(std::move(b));
                rowsOpen = true;
            }
            TDisplayBlock& table = d.Blocks.back();
            table.Rows.push_back(SplitCells(para.Runs));
            // Columns is the widest row's cell count; shorter rows leave the rest of the grid
            // empty.
            table.Columns = std::max(table.Columns, static_cast<int>(table.Rows.back().size()));
            // Rows are never cut: a row's whole length counts even past the character budget, and
            // the build then stops at the next paragraph.
            chars += length;
            continue;
        }
        rowsOpen = false;
        TDisplayBlock b;
        b.FirstPara = i;
        // With Chars 200 000, 199 990 already counted and a paragraph of 50, the block keeps 10
        // characters and the ellipsis; the check at the loop's top ensures the difference is not
        // negative.
        if (chars + length > Budget.Chars) {
            // A paragraph beyond the budget shows its start; asking for more shows it whole.
            b.Runs = CutRuns(para.Runs, Budget.Chars - chars);
            d.Blocks.push_back(std::move(b));
            break;
        }
        b.Runs = para.Runs;
        chars += length;
        d.Blocks.push_back(std::move(b));
    }
    // i is the first paragraph not shown whole: where the budget check stopped, or the cut
    // paragraph, which the More block therefore starts at again.
    d.ParasShown = i;
    if (i < Paras.size()) {
        TDisplayBlock more;
        more.Kind = TDisplayBlockKind::More;
        more.FirstPara = i;
        const std::size_t rest = Paras.size() - i;
        more.MoreText = u"\u2026 noch " + CountText(static_cast<long long>(rest)) +
                        (rest == 1 ? u" Absatz" : u" Absätze") + u" \u2013 Klick oder Eingabetaste zeigt mehr";
        d.Blocks.push_back(std::move(more));
    }
    return d;
}

TDisplayBudget MoreBudget(TDisplayBudget Budget)
{
    return {Budget.Paras * 2, Budget.Chars * 2};
}

// A zero natural size counts as 1, and only pictures wider than a positive Width are scaled: 800 ×
// 600 in a 400-wide pane gives 400 × 300, while 200 × 100 stays.
TShownSize PictureShownSize(const TDisplayPicture& Picture, int Width)
{
    double w = Picture.W > 0 ? Picture.W : 1;
    double h = Picture.H > 0 ? Picture.H : 1;
    if (Width > 0 && w > Width) {
        h = h * Width / w;
        w = Width;
    }
    return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

TDisplayField DisplayFieldOf(const TRun& Run)
{
    TDisplayField f;
    // A run without a complement or with another kind of complement gives the default, IsEntry
    // false, and is drawn as plain text.
    if (!Run.Compl || Run.Compl->Kind != ckBidder)
        return f;
    const TTextComplement& c = *Run.Compl;
    TComplementLine line = ComplementLine(c);
    f.IsEntry = true;
    f.Open = c.IsOpen();
    f.Caption = std::move(line.Caption);
    f.Body = std::move(line.Body);
    f.Tail = std::move(line.Tail);
    // Open chooses the tooltip: an open entry invites filling in, a filled one changing.
    f.Tooltip = f.Open ? u"Bieterangabe, noch offen – Klick trägt sie ein"
                       : u"Bieterangabe – Klick ändert sie";
    return f;
}

int PictureBlockForKey(const TLangtextDisplay& Display, int Index)
{
    const int n = static_cast<int>(Display.Blocks.size());
    // Forward from Index (from 0 when it is negative), then backward from the block before it;
    // with blocks text, picture, text and Index 2 nothing follows, so block 1 is found.
    auto drawable = [&](int k) {
        const TDisplayBlock& b = Display.Blocks[static_cast<std::size_t>(k)];
        return b.Kind == TDisplayBlockKind::Picture && b.Picture.Drawable;
    };
    for (int k = std::max(0, Index); k < n; ++k)
        if (drawable(k))
            return k;
    for (int k = std::min(Index, n) - 1; k >= 0; --k)
        if (drawable(k))
            return k;
    return -1;
}

std::u16string PictureWindowTitle(const TDisplayPicture& Picture)
{
    return Picture.Caption + u" \u2013 Brisolt Editor";
}

bool ShowsRichLangtext(const TEditorView& View)
{
    // The memo's read-only flag alone decides.
    return View.memoLangReadOnly;
}
