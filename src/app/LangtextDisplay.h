#pragma once

// What the detail pane's read-only view shows of a long text: the paragraphs
// as the report prints them (runs with their styles, TAB stops every 36
// points), table rows gathered into tables, pictures at their display size
// scaled down to the pane, placeholders for pictures neither the view nor the
// PDF can draw. Decided here, without a toolkit; the window only renders the
// blocks. A long text is built only as far as a budget reaches, and further
// on request, so that a text of 100 000 paragraphs does not stall the window.

#include "app/EditorCore.h"
#include "model/GaebModel.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

enum class TDisplayBlockKind {
    Text,    // one paragraph: its runs (none for an empty line)
    Table,   // consecutive table rows
    Picture, // a picture paragraph, drawn or as a placeholder box
    More,    // the rest of the text is not built yet: a line that asks for it
};

using TDisplayCell = std::vector<TRun>;

struct TDisplayPicture {
    std::shared_ptr<const TRichImage> Image;
    int Number = 0;  // 1-based among the pictures of the text
    int PxW = 0;     // pixel size from the picture's header; 0 when unknown
    int PxH = 0;
    // Natural size in the pane's pixels: the display size the text gives (points
    // at 96 pixels per inch), else the pixel size.
    double W = 0;
    double H = 0;
    // PNG or JPEG whose header reads and that stays within the PDF's limit;
    // only these are decoded.
    bool Drawable = false;
    std::u16string Placeholder; // the box's text when not drawable
    std::u16string Caption;     // "Bild 1 · JPEG · 640 × 480 Pixel · 45 KB"
};

struct TDisplayBlock {
    TDisplayBlockKind Kind = TDisplayBlockKind::Text;
    std::vector<TRun> Runs;                      // Text
    std::vector<std::vector<TDisplayCell>> Rows; // Table: rows of cells
    int Columns = 0;                             // Table: the most cells of a row
    TDisplayPicture Picture;                     // Picture
    std::u16string MoreText;                     // More
    std::size_t FirstPara = 0;                   // the first paragraph the block shows
};

// How much of a text is built: paragraphs and characters of text.
struct TDisplayBudget {
    std::size_t Paras = 2'000;
    std::size_t Chars = 200'000;
};

struct TLangtextDisplay {
    std::vector<TDisplayBlock> Blocks;
    std::size_t ParasShown = 0; // paragraphs the blocks cover
    std::size_t ParasTotal = 0;
};

// TAB stops of text paragraphs in the pane's pixels: 36 points, as the report.
inline constexpr int LangtextTabStop = 48;
// What the view says where a picture cannot be drawn (the report's words).
inline constexpr const char16_t* PictureNotDrawable = u"[Grafik nicht darstellbar]";

// The blocks of Paras, as far as Budget reaches. A paragraph whose text ends
// in a TAB is a table row (the readers end every cell with one); its cells
// are the runs between the TABs.
TLangtextDisplay BuildLangtextDisplay(const TRichText& Paras, TDisplayBudget Budget = {});
// The budget after the user asked for more: twice as much.
TDisplayBudget MoreBudget(TDisplayBudget Budget);

// The size at which a picture is shown in a pane Width pixels wide: its
// natural size, scaled down (never up) to the width, aspect kept; at least 1 x 1.
struct TShownSize {
    int W = 0;
    int H = 0;
};
TShownSize PictureShownSize(const TDisplayPicture& Picture, int Width);

// The picture block a key (Enter, Space) opens when the cursor stands in block
// Index: the first picture at or after it, else the last one before; -1 when
// the blocks hold no drawable picture.
int PictureBlockForKey(const TLangtextDisplay& Display, int Index);

// The title of the window that shows a picture at full size.
std::u16string PictureWindowTitle(const TDisplayPicture& Picture);

// A bidder's entry in a text paragraph: its caption and tail shown as text,
// its value as a field the user clicks to fill, marked while it is open.
struct TDisplayField {
    bool IsEntry = false; // a bidder's entry; owner complements are plain text
    bool Open = false;
    std::u16string Caption, Body, Tail; // Body: the value, or the gap "……" while open
    std::u16string Tooltip;
};
TDisplayField DisplayFieldOf(const TRun& Run);

// The read-only view shows the long text unless the long text is being
// edited, which the plain-text memo does.
bool ShowsRichLangtext(const TEditorView& View);
