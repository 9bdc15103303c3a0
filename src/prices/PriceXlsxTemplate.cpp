/*
 * Builds the price template as XLSX bytes. Build writes a libxlsxwriter workbook to a temporary
 * file, and PriceXlsxTemplate reads that file back and removes it. Build writes the title rows and
 * the header, then groups the bidder entries by item. TSheetBuilder then walks the item tree
 * recursively, writing range, position, entry and sum rows and widening the OZ and Kurztext widths
 * it tracks; Build applies those widths only after every row is written. The sheet is protected,
 * so only cells whose format is unlocked (EP and entry values) take input.
 */
#include "prices/PriceXlsxTemplate.h"

#include "model/BidderEntries.h"
#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "prices/PriceReaders.h"
#include "read/GaebCodepage.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <locale.h>
#include <map>
#include <unistd.h>

namespace {

// Columns of the sheet.
enum TCol : lxw_col_t { tcOZ, tcKurztext, tcMenge, tcME, tcEP, tcGP, tcEntryNr, tcEntry };
// Rows 0 to 2 hold LV, project and phase, row 3 stays empty, and the first item row is 5.
constexpr lxw_row_t kHeaderRow = 4; // below the LV's name, project and phase
// Upper bound for every width Fit computes, the OZ column's included.
constexpr double kMaxTextWidth = 60;

// The pointers belong to the workbook. Build fills this struct by aggregate initialization in
// field order, so reordering or inserting fields silently swaps formats.
struct TFormats {
    lxw_format* Title;
    lxw_format* Header;
    lxw_format* HeaderEP;
    lxw_format* HeaderNumber;
    lxw_format* NoTotal;
    lxw_format* Text;
    lxw_format* Range;
    lxw_format* Menge;
    lxw_format* EP;
    lxw_format* GP;
    lxw_format* Sum;
    lxw_format* SumLabel;
    lxw_format* EntryLabel; // the text of an entry's row
    lxw_format* Entry;      // the value of an entry: text, open for input
    lxw_format* HeaderEntry;
    lxw_format* EntryNr;
};

using TEntriesByItem = std::map<const TGaebItem*, std::vector<TBidderEntry>>;

std::string Utf8(std::u16string_view S)
{
    std::u16string t(S);
    // A cell holds a line; breaks and control characters become blanks.
    for (char16_t& c : t)
        if (c < u' ')
            c = u' ';
    return U16ToUtf8(t);
}

// The sheet's cell name of a column and row (both from 0): "F12".
std::string CellName(lxw_col_t Col, lxw_row_t Row)
{
    // One letter is enough because the columns stop at tcEntry, which is "H".
    return std::string(1, static_cast<char>('A' + Col)) + std::to_string(Row + 1);
}

// Row and the two widths are public because Build adds the grand-total row and sets the column
// widths from them after Items has run.
class TSheetBuilder {
public:
    TSheetBuilder(lxw_worksheet* Ws, const TFormats& F, const TEntriesByItem& Entries) : FWs(Ws), FF(F), FEntries(Entries) {}

    // The next row to be written; every row writer advances it by one.
    lxw_row_t Row = kHeaderRow + 1;
    // Starting minimums; Fit only ever raises them, up to kMaxTextWidth.
    double OZWidth = 6, TextWidth = 20;

    // Ranges recurse through RangeRows. Anything that is neither range nor position (a remark)
    // writes only its entry rows, with no row of its own.
    void Items(const std::vector<std::unique_ptr<TGaebItem>>& List)
    {
        for (const auto& item : List) {
            if (item->Kind == gkBereich)
                RangeRows(*item);
            else if (item->Kind == gkPosition)
                PositionRow(*item);
            else
                EntryRows(*item);
        }
    }

    // The sum of the GP cells from First to Last. SUBTOTAL leaves out the
    // SUBTOTAL cells of inner ranges in between, so each amount counts once.
    void SumRow(const std::string& Label, lxw_row_t First, double Value)
    {
        worksheet_write_string(FWs, Row, tcKurztext, Label.c_str(), FF.SumLabel);
        // Without rows between First and the sum row, the range would run backwards, so "=0" is
        // written instead. For a range whose children sit in rows 6 and 7, the sum at row 8 gets
        // "=SUBTOTAL(9,F7:F8)".
        const std::string formula =
            Row > First ? "=SUBTOTAL(9," + CellName(tcGP, First) + ":" + CellName(tcGP, Row - 1) + ")" : "=0";
        // Value is stored as the formula's cached result, shown by readers that do not
        // recalculate.
        worksheet_write_formula_num(FWs, Row, tcGP, formula.c_str(), FF.Sum, Value);
        Fit(TextWidth, Label);
        ++Row;
    }

private:
    lxw_worksheet* FWs;
    const TFormats& FF;
    const TEntriesByItem& FEntries;

    // Fit counts characters, so "Größe" (7 bytes, 5 characters) asks for a width of 7.
    static void Fit(double& Width, const std::string& Utf8Text)
    {
        // Characters, not bytes: UTF-8 continuation bytes do not count.
        double n = 0;
        for (char c : Utf8Text)
            n += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
        Width = std::min(kMaxTextWidth, std::max(Width, n + 2));
    }

    void RangeRows(const TGaebItem& R)
    {
        const std::string oz = Utf8(Trim(R.OZ));
        worksheet_write_string(FWs, Row, tcOZ, oz.c_str(), FF.Range);
        worksheet_write_string(FWs, Row, tcKurztext, Utf8(Trim(R.Kurztext)).c_str(), FF.Range);
        Fit(OZWidth, oz);
        Fit(TextWidth, Utf8(Trim(R.Kurztext)));
        // The title row lies before first, so it is left out of the range's sum; the children
        // start on the next row.
        const lxw_row_t first = ++Row;
        Items(R.Children);
        SumRow("Summe " + oz + " " + Utf8(Trim(R.Kurztext)), first, R.Total());
    }

    void PositionRow(const TGaebItem& P)
    {
        const std::string oz = Utf8(Trim(P.OZ));
        worksheet_write_string(FWs, Row, tcOZ, oz.c_str(), FF.Text);
        worksheet_write_string(FWs, Row, tcKurztext, Utf8(Trim(P.Kurztext)).c_str(), FF.Text);
        Fit(OZWidth, oz);
        Fit(TextWidth, Utf8(Trim(P.Kurztext)));
        if (P.HasMenge)
            worksheet_write_number(FWs, Row, tcMenge, P.Menge, FF.Menge);
        worksheet_write_string(FWs, Row, tcME, Utf8(Trim(P.ME)).c_str(), FF.Text);
        if (P.HasEP)
            worksheet_write_number(FWs, Row, tcEP, P.EP, FF.EP);
        else
            worksheet_write_blank(FWs, Row, tcEP, FF.EP);
        double total = 0;
        // The cached result of the GP formula is the model's total when it has one, otherwise 0.
        const bool priced = P.PosTotal(total);
        if (P.Excluded) {
            // An alternative or provisional position without total counts in no sum.
            worksheet_write_string(FWs, Row, tcGP, "nur EP", FF.NoTotal);
        } else if (P.HasMenge) {
            // For the position in row index 6 this is "=ROUND(C7*E7,2)", so a price typed into EP
            // updates GP and every sum above it.
            const std::string formula = "=ROUND(" + CellName(tcMenge, Row) + "*" + CellName(tcEP, Row) + ",2)";
            worksheet_write_formula_num(FWs, Row, tcGP, formula.c_str(), FF.GP, priced ? total : 0);
        } else if (P.HasGP) {
            worksheet_write_number(FWs, Row, tcGP, P.GP, FF.GP);
        }
        ++Row;
        // Row has already been advanced, so the position's entries follow directly below it.
        EntryRows(P);
    }

    // The rows of the entries the item's text asks for, below the position
    // or where a remark stands.
    void EntryRows(const TGaebItem& Item)
    {
        if (auto found = FEntries.find(&Item); found != FEntries.end())
            for (const TBidderEntry& e : found->second)
                EntryRow(e);
    }

    void EntryRow(const TBidderEntry& E)
    {
        const std::string key = Utf8(E.Key);
        worksheet_write_string(FWs, Row, tcOZ, key.c_str(), FF.Text);
        Fit(OZWidth, key);
        const std::string label = Utf8(EntryRowText(E));
        worksheet_write_string(FWs, Row, tcKurztext, label.c_str(), FF.EntryLabel);
        Fit(TextWidth, label);
        worksheet_write_blank(FWs, Row, tcEP, FF.Text); // locked: the price belongs to the position's row
        worksheet_write_number(FWs, Row, tcEntryNr, E.Nr, FF.EntryNr);
        const std::string value = Utf8(E.Value);
        // An empty value still gets a cell in the unlocked Entry format, so the bidder can type
        // into it.
        if (value.empty())
            worksheet_write_blank(FWs, Row, tcEntry, FF.Entry);
        else
            worksheet_write_string(FWs, Row, tcEntry, value.c_str(), FF.Entry);
        ++Row;
    }
};

void Check(lxw_error E)
{
    if (E != LXW_NO_ERROR)
        throw EGaebError(std::string("Die Arbeitsmappe konnte nicht erstellt werden: ") + lxw_strerror(E));
}

// The library prints numbers with the C library under the current locale; a
// German one would write 4,5 into the file, which no spreadsheet reads as a
// number. This thread uses the C locale while the workbook is built.
class TClassicNumbers {
public:
    // If newlocale fails, the thread keeps its current locale and the destructor does nothing.
    TClassicNumbers() : FClassic(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)))
    {
        if (FClassic)
            FOld = uselocale(FClassic);
    }
    ~TClassicNumbers()
    {
        if (FClassic) {
            // The previous locale is restored before the C locale is freed, so the thread never
            // holds a freed locale.
            uselocale(FOld);
            freelocale(FClassic);
        }
    }
    TClassicNumbers(const TClassicNumbers&) = delete;
    TClassicNumbers& operator=(const TClassicNumbers&) = delete;

private:
    locale_t FClassic;
    locale_t FOld = nullptr;
};

void Build(const TGaebDoc& Doc, const std::string& Path, const TDateTime& Created)
{
    // It must exist before the workbook is created and live until workbook_close, which writes the
    // numbers out.
    const TClassicNumbers classic;
    lxw_workbook_options options{};
    lxw_workbook* wb = workbook_new_opt(Path.c_str(), &options);
    if (!wb)
        throw EGaebError("Die Arbeitsmappe konnte nicht erstellt werden.");

    std::tm tm{};
    // Year, month and day are clamped to 1980, January and the 1st, so an unset date still yields
    // a valid time. timegm reads the fields as UTC.
    tm.tm_year = std::max(Created.Year, 1980) - 1900;
    tm.tm_mon = std::max(Created.Month, 1) - 1;
    tm.tm_mday = std::max(Created.Day, 1);
    tm.tm_hour = Created.Hour;
    tm.tm_min = Created.Minute;
    tm.tm_sec = Created.Second;
    lxw_doc_properties props{};
    std::string title = "Preise " + Utf8(Trim(Doc.LVName));
    // The properties point into title, which lives until Build returns.
    props.title = title.data();
    props.created = timegm(&tm);
    workbook_set_properties(wb, &props);

    lxw_worksheet* ws = workbook_add_worksheet(wb, "Preise");
    auto fmt = [&](bool Bold, const char* NumFormat, bool Unlocked) {
        lxw_format* f = workbook_add_format(wb);
        if (Bold)
            format_set_bold(f);
        if (NumFormat)
            format_set_num_format(f, NumFormat);
        if (Unlocked)
            format_set_unlocked(f);
        return f;
    };
    // Number formats are stored in the file's own notation; the spreadsheet
    // shows them German (1.234,50) under a German locale.
    TFormats f{fmt(true, nullptr, false), fmt(true, nullptr, false), fmt(true, nullptr, false), fmt(true, nullptr, false),
        fmt(false, nullptr, false), fmt(false, "@", false),
        fmt(true, "@", false), fmt(false, "#,##0.000", false), fmt(false, "#,##0.00#", true), fmt(false, "#,##0.00", false),
        fmt(true, "#,##0.00", false), fmt(true, nullptr, false), fmt(false, "@", false), fmt(false, "@", true),
        fmt(true, nullptr, false), fmt(false, nullptr, false)};
    format_set_bottom(f.HeaderEntry, LXW_BORDER_THIN);
    format_set_bg_color(f.HeaderEntry, 0xFFF2CC);
    format_set_align(f.EntryNr, LXW_ALIGN_CENTER);
    format_set_italic(f.EntryLabel);
    format_set_bg_color(f.Entry, 0xFFF2CC);
    format_set_font_size(f.Title, 13);
    format_set_bottom(f.Header, LXW_BORDER_THIN);
    format_set_bottom(f.HeaderEP, LXW_BORDER_THIN);
    format_set_bg_color(f.HeaderEP, 0xFFF2CC);
    format_set_bg_color(f.EP, 0xFFF2CC);
    format_set_align(f.HeaderEP, LXW_ALIGN_RIGHT);
    format_set_bottom(f.HeaderNumber, LXW_BORDER_THIN);
    format_set_align(f.HeaderNumber, LXW_ALIGN_RIGHT);
    format_set_align(f.NoTotal, LXW_ALIGN_RIGHT);
    format_set_italic(f.NoTotal);
    format_set_top(f.Sum, LXW_BORDER_THIN);

    std::u16string lv = Trim(Doc.LVName);
    // The en dash appears only when both a name and a description exist; otherwise just the one
    // present is shown.
    if (!Trim(Doc.LVBez).empty())
        lv += (lv.empty() ? u"" : u" \u2013 ") + Trim(Doc.LVBez);
    worksheet_write_string(ws, 0, 0, ("LV: " + Utf8(lv)).c_str(), f.Title);
    std::u16string project = Trim(Doc.PrjName);
    if (!Trim(Doc.PrjBez).empty())
        project += (project.empty() ? u"" : u" \u2013 ") + Trim(Doc.PrjBez);
    worksheet_write_string(ws, 1, 0, ("Projekt: " + Utf8(project)).c_str(), nullptr);
    const std::u16string dp = Trim(Doc.DP);
    // An empty phase number drops the "DA … " part, leaving only the parenthesised name from
    // DPName.
    worksheet_write_string(ws, 2, 0,
        ("Austauschphase: " + (dp.empty() ? std::string() : "DA " + Utf8(dp) + " ") + "(" + Utf8(DPName(dp)) + ")").c_str(),
        nullptr);
    // The columns of the bidder's entries only where the LV asks for any.
    TEntriesByItem entries;
    // Entries are grouped under their item's pointer, keeping their order, so TSheetBuilder can
    // look up each item's rows.
    for (TBidderEntry& e : CollectBidderEntries(Doc))
        entries[e.Item].push_back(std::move(e));
    const std::string entryNr = U16ToUtf8(EntryNrColumn), entry = U16ToUtf8(EntryColumn);
    const char* const header[] = {"OZ", "Kurztext", "Menge", "ME", "EP", "GP", entryNr.c_str(), entry.c_str()};
    // Six header columns without bidder entries, eight with them.
    const lxw_col_t columns = entries.empty() ? tcGP + 1 : tcEntry + 1;
    for (lxw_col_t c = 0; c < columns; ++c)
        worksheet_write_string(ws, kHeaderRow, c, header[c],
            c == tcEP ? f.HeaderEP : c == tcEntry ? f.HeaderEntry : c == tcMenge || c == tcGP ? f.HeaderNumber : f.Header);

    TSheetBuilder b(ws, f, entries);
    b.Items(Doc.Items);
    const lxw_row_t first = kHeaderRow + 1;
    // The grand total spans every item row. SUBTOTAL skips the range sums inside, so each GP
    // counts once.
    b.SumRow("Gesamtsumme netto", first, Doc.Total());

    worksheet_set_column(ws, tcOZ, tcOZ, b.OZWidth, nullptr);
    worksheet_set_column(ws, tcKurztext, tcKurztext, b.TextWidth, nullptr);
    worksheet_set_column(ws, tcMenge, tcMenge, 12, nullptr);
    worksheet_set_column(ws, tcME, tcME, 7, nullptr);
    // The unlocked EP format also applies to EP cells never written. Entry rows override it with a
    // locked blank.
    worksheet_set_column(ws, tcEP, tcEP, 13, f.EP);
    worksheet_set_column(ws, tcGP, tcGP, 15, nullptr);
    if (!entries.empty()) {
        worksheet_set_column(ws, tcEntryNr, tcEntryNr, 12, nullptr);
        worksheet_set_column(ws, tcEntry, tcEntry, 40, nullptr);
    }
    // Rows up to and including the header stay in view while scrolling.
    worksheet_freeze_panes(ws, kHeaderRow + 1, 0);
    // Printed: landscape, all columns on the page width, the header on every page.
    worksheet_set_landscape(ws);
    // One page wide, any number of pages tall.
    worksheet_fit_to_pages(ws, 1, 0);
    worksheet_repeat_rows(ws, kHeaderRow, kHeaderRow);
    // Protected without a password: it guards against slips, not against the user.
    lxw_protection protection{};
    // Protection still lets the user resize columns and rows.
    protection.format_columns = 1;
    protection.format_rows = 1;
    worksheet_protect(ws, nullptr, &protection);
    worksheet_activate(ws);
    // workbook_close writes the file; its error is turned into EGaebError.
    Check(workbook_close(wb));
}

} // namespace

TBytes PriceXlsxTemplate(const TGaebDoc& Doc, const TDateTime& Created)
{
    // The library writes a file; a private temporary one is read back.
    std::string path = (std::filesystem::temp_directory_path() / "brisolt-preise-XXXXXX").string();
    // mkstemp replaces the X's in path in place and creates the file. Only the name is needed, so
    // the descriptor is closed and the library reopens the file.
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        throw EGaebError("Die Arbeitsmappe konnte nicht erstellt werden: keine temporäre Datei.");
    ::close(fd);
    // The destructor removes the temporary file after reading it back, and also when Build throws.
    struct TRemove {
        std::string Path;
        ~TRemove() { std::remove(Path.c_str()); }
    } remove{path};
    Build(Doc, path, Created);
    return ReadWholeFile(path);
}

void WritePriceXlsxTemplate(const TGaebDoc& Doc, const std::string& FileName, const TDateTime& Created)
{
    // The bytes are complete before anything is written, so a failed build leaves FileName
    // untouched.
    WriteFileAtomic(FileName, PriceXlsxTemplate(Doc, Created));
}
