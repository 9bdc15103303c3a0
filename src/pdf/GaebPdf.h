#pragma once

// The LV report: a TGaebDoc printed as an A4 PDF with header, cover block,
// preliminary remarks, ranges, positions, remarks, summary page and page
// footers. For an LV without prices the price cells can be form fields whose
// sums the PDF viewer recomputes.
//
// The report is a layout engine over blocks of layout lines (TLL): each section
// builds the lines of one block, PlaceBlock paginates and draws them. Both
// steps are open to inspection: the section builders return their lines, and
// with KeepJournal set every drawn line is recorded with its page and position.

#include "model/GaebModel.h"
#include "pdf/PdfWriter.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

enum TLineKind {
    lkText,  // one line of wrapped text
    lkHead,  // one line of a shaded heading
    lkImage, // a picture
    lkQty,   // quantity and price line of a position
    lkGap,   // vertical space
    lkSum,   // a sum (range sum, VAT)
    lkTotal, // a grand total (net, gross)
    lkRow,   // a row of the summary
    lkCarry, // "Übertrag": a range's running total at the foot of a page and the top of the next
    lkEntry, // a bidder's entry still open: its caption and a text field (bid form only)
};

// A piece of text on one line, drawn in one font.
struct TSeg {
    std::u16string Text;
    TRunStyle Style;
    float X = 0; // absolute x of the piece's start
};

// One layout line, the unit of pagination. Fields a kind does not use stay empty.
struct TLL {
    TLineKind Kind = lkText;
    float H = 0;    // vertical space the line takes
    float Size = 0; // font size of a text line
    std::vector<TSeg> Segs;
    std::u16string OZ; // ordinal number at the left margin (first line of an item only)
    int Img = -1;      // image index in the PDF; -1: a picture too large to embed, drawn as a grey box
    float ImgX = 0, ImgW = 0, ImgH = 0;
    std::u16string Menge, ME, EP, GP; // formatted; GP also carries sum and summary amounts
    std::u16string Lbl;               // cover caption, quantity-line remark, sum text
    bool Blank = false;               // rule for handwriting where a price is missing
    bool NoGP = false;                // "nur EP": no total price of its own
    bool Bold = false;                // summary row in bold
    float Indent = 0;                 // indentation of a summary row
    bool Plain = false;               // an amount the totals go on from: a sum without the rule
                                      // above it, a total without the double underline below it
    // Form field names and the calculation script of the line; empty without fields.
    std::u16string FieldEP, FieldGP, CalcGP, FieldRate;
    std::u16string FieldOZ; // the position's OZ, the unit price field's tooltip
    std::u16string FieldEntry; // text field of an lkEntry line
};

using TLines = std::vector<TLL>;

// A line as it was drawn: the page (from 0) and the Y of its top edge.
struct TPlacedLine {
    int Page = 0;
    float Y = 0;
    TLL Line;
};

// Page geometry in points, Y from the top edge.
namespace ReportGeometry {
inline constexpr float ContentTop = 78;         // first content position
inline constexpr float ContentLimit = 789.89f;  // last usable position
inline constexpr float UsableHeight = 711.89f;  // ContentLimit - ContentTop
inline constexpr float MoveRoom = 213.567f;     // 30 % of the usable height
inline constexpr float PageTopSlack = 0.1f;     // Y up to this far below a page's first line counts as its top
inline constexpr float MaxImageHeight = 533.9175f; // 75 % of the usable height
inline constexpr float TextX = 100;             // text column
inline constexpr float TextW = 450;
inline constexpr float CarryHeight = 16;        // an "Übertrag" line, reserved at the foot while a range is printed
inline constexpr float CarryTopGap = 4;         // below the "Übertrag" line at the top of a page
inline constexpr float HeadingRoom = 60;        // least room left below a heading on its page
} // namespace ReportGeometry

// Printed in the grey box that stands for a picture too large to embed.
inline constexpr std::u16string_view PictureTooLargeText = u"Bild zu gro\u00DF";

// One report run: created for one document, executed once. The document is
// only read and must outlive the report.
class TReport {
public:
    // AStamp dates the file and its footers.
    TReport(const TGaebDoc& ADoc, std::u16string_view ASource, bool AFormular, const TDateTime& AStamp);
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    // Lays out the whole document and saves the PDF (UTF-8 path). Errors of
    // writing reach the caller; nothing is written before the end.
    void Execute(const std::string& FileName);
    // Everything Execute does except saving: the PDF is complete in memory.
    void Layout();

    std::unique_ptr<TPdfDocument> Pdf;
    const TGaebDoc& Doc;
    float Y = 0;              // current vertical position on the current page
    bool Prices = false;      // the LV carries prices and the report prints them
    std::u16string Cur;       // currency of the column captions
    std::u16string DPText;    // "Angebotsaufforderung (DA 83)"
    std::u16string SourceName;
    TDateTime Stamp;          // time of writing
    bool FormMode = false;    // price cells become form fields
    double UStSatz = 19;      // VAT rate in percent of a priced LV's totals
    int PosNo = 0;            // counters for field names
    int SumNo = 0;
    int CarryNo = 0;          // counter for the names of "Übertrag" fields
    std::unordered_map<const TGaebItem*, std::u16string> ItemField; // field holding an item's total
    // The form's key of each text with bidder's entries (OZ, "Hinweis 3"), set by Layout.
    std::unordered_map<const TGaebItem*, std::u16string> EntryKeys;

    // With KeepJournal set, every drawn line is appended to Journal.
    bool KeepJournal = false;
    std::vector<TPlacedLine> Journal;

    // What the report left out or replaced, one German sentence each (a picture
    // above PdfMaxImagePixels printed as a placeholder, once per picture).
    std::vector<std::u16string> Warnings;

    // Layout engine.
    void NewPage();
    // OZ is the pending ordinal number: the first line produced takes it and clears it.
    void TextToLines(std::u16string_view S, TRunStyle Style, float X, float MaxW, float Size, TLines& Lines,
        std::u16string& OZ);
    void ParasToLines(const TRichText& Paras, float X, float MaxW, float Size, TLines& Lines, std::u16string& OZ);
    // A heading is not placed at once: it keeps with the first lines of the
    // block placed next, and moves to the next page with them.
    void AddHeading(std::u16string_view OZ, std::u16string_view Text, float Size);
    void PlaceBlock(const TLines& Lines, bool KeepTogether);
    // The last position content may reach on this page: above the "Übertrag"
    // line while a range is being printed.
    float ContentBottom() const;
    static TPdfFont StyleToFont(TRunStyle Style);

    // Sections, in the order Layout calls them.
    void DrawCover();
    void DrawVorbemerkungen();
    void DrawItems(const std::vector<std::unique_ptr<TGaebItem>>& Items, int Depth);
    void DrawSummary();

    // The blocks the sections place, built without placing them. Building
    // assigns form field names and so advances PosNo and SumNo.
    TLines CoverRows();
    TLines PositionLines(const TGaebItem& P);
    // In the bid form, one line with a text field for each open entry of the bidder in Text.
    void AddEntryLines(const TGaebItem& P, const TRichText& Text, TLines& Lines) const;
    TLines RemarkLines(const TGaebItem& H);
    TLL RangeSumLine(const TGaebItem& R);
    TLines SummaryLines();
    void CollectSummaryRows(const std::vector<std::unique_ptr<TGaebItem>>& Items, int Depth, TLines& Rows);
    // The "Übertrag" line of the range being printed; false when none carries.
    bool CarryLine(TLL& Line);

private:
    void DrawPageHeader();
    void DrawFooters();
    void DrawRange(const TGaebItem& R, int Depth);
    void DrawPosition(const TGaebItem& P);
    void DrawRemark(const TGaebItem& H);
    void DrawSignature();
    void AddCoverRow(std::u16string_view Label, std::u16string_view Value, TLines& Rows);
    void WrapRuns(const std::vector<TRun>& Runs, float X, float MaxW, float Size, TRunStyle Extra, TLines& Lines,
        std::u16string& OZ);
    void DrawLine(const TLL& L);
    // Form fields, created as their line is drawn.
    // Tooltip: the OZ a unit price field belongs to, so that a filled form can be matched to its LV.
    void AddPriceField(const std::u16string& Name, float X, float B, float W, const std::u16string& Calc,
        const std::u16string& Tooltip = {});
    void AddRateField(float B);
    void AddPlaceDateField(float RuleY);
    std::vector<std::u16string> FieldNamesOf(const std::vector<std::unique_ptr<TGaebItem>>& Items) const;
    void PictureTooLarge(std::string_view Data, int PxW, int PxH);
    void DrawPlaced(const TLL& L);
    void CarryItem(const TGaebItem& Item);

    // A range (or the top level of an LV without ranges) whose running total
    // is carried from page to page.
    struct TCarryScope {
        const TGaebItem* Range = nullptr; // none: the LV's top level
        bool Open = false;                // its heading is drawn, so a page break carries it
        double Amount = 0;                // totals of its items drawn so far
        std::vector<std::u16string> Fields; // their total fields, in form mode
    };
    std::vector<TCarryScope> FCarry; // innermost last
    const TCarryScope* CarriedScope() const;

    // Headings waiting for the block they keep with; Scope is the index in
    // FCarry that opens once the heading is drawn, or -1.
    struct TPendingHeading {
        TLines Lines;
        int Scope = -1;
    };
    std::vector<TPendingHeading> FPendingHeadings;
    float FPageTop = ReportGeometry::ContentTop; // where the current page's content begins, below an "Übertrag"

    std::u16string FPlace; // where the texts being built belong, for warnings: "Position 01.0010"
    std::unordered_set<std::string> FRefusedPictures; // keys of the pictures already warned about
};

// The PDF entry: lays the document out and writes FileName (UTF-8 path).
// ASource is the GAEB file's name without folder, printed on cover and footer.
// Form fields are made when AFormular is set and the LV carries no prices.
// Stamp is the time of writing, printed in the footers and the file's information.
// When Warnings is given, the report's warnings are appended to it once the
// file is written. Answers the number of pages written.
// A priced LV ends with the net total, the VAT at UStSatz percent and the gross
// total; an unpriced one leaves the rate to the bidder.
int CreateLvPdf(const TGaebDoc& ADoc, const std::string& FileName, std::u16string_view ASource, bool AFormular,
    double UStSatz, const TDateTime& Stamp, std::vector<std::u16string>* Warnings = nullptr);

// Number and unit forms of the report.
std::u16string FormatMoney(double V); // 1.234,50
std::u16string FormatQty(double V);   // 12,500
std::u16string UnitText(std::u16string_view ME); // m2 -> m², m3 -> m³

// Calculation scripts of the form fields (JavaScript for the PDF viewer).
std::u16string SumScript(const std::vector<std::u16string>& Names);
std::u16string PositionScript(std::u16string_view EPName, double Menge);
std::u16string VatScript();
std::u16string GrossScript();
// A quantity as a script literal: point decimal, at most six decimals.
std::u16string ScriptNumber(double V);
