// The editor's state and everything derived from it for display: rows, cells,
// the detail pane, the totals line and the caption.

#include "app/EditorCore.h"

#include "app/AppSettings.h"
#include "app/EditorText.h"
#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "read/GaebCodepage.h"

#include "read/P2Node.h"

#include <algorithm>

namespace {

// ARGB background for range rows; in CellStyle the price-cell and selected-row backgrounds are
// applied later and override it.
constexpr std::uint32_t kRangeBackground = 0xFFEEF0ED;
constexpr std::uint32_t kGreyText = 0xFF6B6B6B;
constexpr std::uint32_t kPriceCellBackground = 0xFFEAF2FF;
constexpr std::uint32_t kSelectedBackground = 0xFFE3F1DC;
// Extra left inset per Depth() level in the Bez column, so a depth-2 item gets 6 + 2 * 14 = 34
// with the default PadLeft of 6.
constexpr int kIndentPerLevel = 14;
constexpr std::u16string_view kDot = u"   \u00B7   ";

// Flattens the item tree depth-first, each item before its children, so a title with two positions
// yields title, position, position before the title's next sibling.
void AppendRows(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<TGaebItem*>& Rows)
{
    for (const auto& item : Items) {
        Rows.push_back(item.get());
        AppendRows(item->Children, Rows);
    }
}

} // namespace

TEditorCore::TEditorCore(IEditorHost& AHost, TAppSettings& ASettings) : Host(AHost), FSettings(ASettings)
{
    // The VAT box starts with the saved rate at two decimals.
    FView.edtUSt = FormatShort(FSettings.UStSatz, 2);
}

TEditorCore::~TEditorCore()
{
    // Rows, then the preliminary-remarks row, then the document.
    Rows.clear();
    // Rows holds raw pointers into FVorbItem and Doc, so it is emptied before either is released.
    FVorbItem.reset();
    Doc.reset();
}

void TEditorCore::SetDocument(std::unique_ptr<TGaebDoc> ADoc, const std::string& AFileName)
{
    // Everything that points into the old document is dropped before Doc is replaced: FCurrent,
    // Rows, undo steps, the open cell editor and the FEntryScan keys.
    FCurrent = nullptr;
    Rows.clear();
    FUndo.Clear();
    CellEditorClosed();
    FVorbItem.reset();
    FEntryScan.clear();
    Doc = std::move(ADoc);
    // ADoc must not be null; it is dereferenced from here on.
    Doc->UStSatz = FSettings.UStSatz;
    FSourceFile = AFileName;
    // The save target is kept only for files written by this program whose DP is not "84";
    // otherwise FSaveFile stays empty and UpdateTitle shows the source file's name.
    FSaveFile = SameTextAscii(Doc->ProgSystem, ProgramName) && Doc->DP != u"84" ? AFileName : std::string();
    if (!Doc->Vorbemerkungen.empty()) {
        // The preliminary remarks become a note row owned by the core, not by Doc; RebuildRows
        // puts it first.
        FVorbItem = std::make_unique<TGaebItem>(gkHinweis);
        FVorbItem->Kurztext = u"Vorbemerkungen";
        FVorbItem->Langtext = Doc->Vorbemerkungen;
    }
    FView.lblOpenVisible = false;
    FChecks.Clear(); // findings of the LV before
    // Another LV starts at its top, on the first price to fill in.
    FView.SelectedRow = -1;
    RebuildRows(nullptr);
    // Then the first editable price cell is selected, which also shows that row's detail because
    // its item differs from FCurrent.
    if (const int firstPrice = NextEditableRow(lcEP, -1); firstPrice >= 0)
        GridSelectCell(lcEP, firstPrice);
    ++FView.FocusGrid;
    SetModified(false);
    // UpdateTotals also refreshes FPricedLv, which CellText reads.
    UpdateTotals();
    UpdateUndoView();
}

void TEditorCore::RebuildRows(TGaebItem* ASelect)
{
    Rows.clear();
    // Both versions are bumped even without a document, so the window empties its table.
    ++FView.RowsVersion;
    ++FView.CellsVersion;
    if (!Doc)
        return;
    if (FVorbItem)
        Rows.push_back(FVorbItem.get());
    AppendRows(Doc->Items, Rows);
    // Entries are synced after the rows are rebuilt so that FEntries follows the new row order.
    SyncEntries();

    // ASelect's row wins; if it is null or not shown, the previous index is clamped into range,
    // e.g. 12 with 10 rows becomes 9 and -1 becomes 0.
    int row = ASelect ? RowOf(ASelect) : -1;
    if (row < 0 && !Rows.empty())
        row = std::clamp(FView.SelectedRow, 0, RowCount() - 1);
    if (row < 0) {
        FView.SelectedRow = -1;
        ShowDetail(nullptr);
        return;
    }
    FView.SelectedRow = row;
    FView.SelectedCol = 1;
    ShowDetail(Rows[static_cast<std::size_t>(row)]);
}

void TEditorCore::FillRow(int /*Index*/)
{
    // Cell texts are computed when the table asks; a changed row only needs a repaint.
    ++FView.CellsVersion;
}

void TEditorCore::RefreshRows()
{
    ++FView.CellsVersion;
    UpdateTotals();
}

TGaebItem* TEditorCore::RowItem(int Index) const
{
    if (Index < 0 || Index >= RowCount())
        return nullptr;
    return Rows[static_cast<std::size_t>(Index)];
}

int TEditorCore::RowOf(const TGaebItem* AItem) const
{
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i] == AItem)
            return static_cast<int>(i);
    return -1;
}

// The list that holds AItem, found through ChildList from its parent.
std::vector<std::unique_ptr<TGaebItem>>& TEditorCore::OwnerList(TGaebItem& AItem)
{
    return ChildList(*Doc, AItem.Parent);
}

bool TEditorCore::CellEditable(int ACol, int ARow) const
{
    const TGaebItem* item = RowItem(ARow);
    if (!item || item == FVorbItem.get())
        return false;
    switch (item->Kind) {
    case gkPosition:
        // Relies on the columns from lcOZ to lcEP being numbered contiguously.
        return FEditMode ? ACol >= lcOZ && ACol <= lcEP : ACol == lcEP;
    case gkBereich:
        return FEditMode && (ACol == lcOZ || ACol == lcBez);
    case gkHinweis:
        break;
    }
    return false;
}

std::u16string TEditorCore::CellText(int ACol, int ARow) const
{
    const TGaebItem* item = RowItem(ARow);
    if (!item)
        return {};
    // The preliminary-remarks row shows only its short text, in the Bez column.
    if (item == FVorbItem.get())
        return ACol == lcBez ? item->Kurztext : std::u16string();
    return LvCellText(*item, ACol, FPricedLv);
}

TCellStyle TEditorCore::CellStyle(int ACol, int ARow) const
{
    TCellStyle s;
    const TGaebItem* item = RowItem(ARow);
    if (!item)
        return s;
    if (item->Kind == gkBereich) {
        s.Bold = true;
        s.Background = kRangeBackground;
    } else if (item->Kind == gkHinweis) {
        s.Italic = true;
        s.TextColor = kGreyText;
    }
    // Later rules override earlier ones: a range's background gives way to the price-cell
    // background, and both give way to the selected row's.
    if (ACol == lcEP && CellEditable(ACol, ARow))
        s.Background = kPriceCellBackground;
    if (ARow == FView.SelectedRow)
        s.Background = kSelectedBackground;
    // The total of an excluded position is shown grey and italic.
    if (item->Kind == gkPosition && ACol == lcGP && item->Excluded) {
        s.Italic = true;
        s.TextColor = kGreyText;
    }
    if (ACol == lcBez)
        s.PadLeft += kIndentPerLevel * item->Depth();
    s.Align = ACol == lcMenge || ACol == lcEP || ACol == lcGP ? TCellAlign::Right : TCellAlign::Left;
    return s;
}

void TEditorCore::ShowDetail(TGaebItem* AItem)
{
    FCurrent = AItem;
    TUpdating updating(FUpdating);
    if (!AItem) {
        FView.lblDetailHead.clear();
        FView.lblDetailInfo.clear();
        FView.memoLang.clear();
        FView.memoLangReadOnly = true;
        FView.lblLangHintVisible = false;
        return;
    }
    FView.lblDetailHead = Trim(AItem->OZ + u"   " + AItem->Kurztext);
    std::u16string info;
    switch (AItem->Kind) {
    case gkBereich:
        // Counts direct children only.
        info = u"Titel mit " + CountText(static_cast<long long>(AItem->Children.size())) + u" Einträgen";
        break;
    case gkPosition:
        // Parts are joined with kDot; without a quantity the line begins with the separator.
        if (AItem->HasMenge)
            info = FormatGrouped(AItem->Menge, 3) + u' ' + AItem->ME;
        if (!AItem->Bedarf.empty())
            info += std::u16string(kDot) + AItem->Bedarf;
        if (!AItem->PosLabel.empty())
            info += std::u16string(kDot) + AItem->PosLabel;
        if (!FEditMode)
            info += std::u16string(kDot) + u"EP in der Tabelle eintragen";
        break;
    case gkHinweis:
        info = AItem == FVorbItem.get() ? u"Vorbemerkungen des Auftraggebers (nur Anzeige)" : u"Hinweistext";
        break;
    }
    FView.lblDetailInfo = std::move(info);
    FView.memoLang = LangtextToMemo(AItem->Langtext);
    // The long text is read-only outside edit mode, for the preliminary remarks and for ranges.
    FView.memoLangReadOnly = !FEditMode || AItem == FVorbItem.get() || AItem->Kind == gkBereich;
    bool pictures = false;
    for (const TRichPara& p : AItem->Langtext)
        pictures = pictures || p.IsImage();
    // The hint appears only when the long text can be edited and contains an image paragraph.
    FView.lblLangHintVisible = FEditMode && !FView.memoLangReadOnly && pictures;
}

void TEditorCore::UpdateTotals()
{
    if (!Doc) {
        FView.lblNetto.clear();
        FView.lblUSt.clear();
        FView.lblBrutto.clear();
        return;
    }
    FPricedLv = Doc->HasPrices();
    const double net = Doc->Total();
    // VAT is rounded before it is added, so gross is net plus the rounded VAT; net 100 at 19 %
    // gives 19 and gross 119.
    const double vat = RoundPosTotal(net * Doc->UStSatz / 100);
    FView.lblNetto = u"Netto: " + FormatGrouped(net, 2) + u" €";
    FView.lblUSt = u"% = " + FormatGrouped(vat, 2) + u" €";
    FView.lblBrutto = u"Brutto: " + FormatGrouped(net + vat, 2) + u" €";
    if (const int n = CountPositionsWithoutEP(*Doc); n > 0)
        FView.lblBrutto += u"   (" + CountText(n) + u" ohne EP)";
    // The counts of unpriced positions and open entries are appended to the gross line, with
    // singular and plural wording for entries.
    if (const int open = OpenEntryCount(); open > 0)
        FView.lblBrutto += u"   (" + CountText(open) + (open == 1 ? u" Angabe offen)" : u" Angaben offen)");
}

void TEditorCore::SetModified(bool Value)
{
    FModified = Value;
    UpdateTitle();
}

void TEditorCore::UpdateTitle()
{
    if (!Doc) {
        FView.Caption = ProgramName;
        FView.lblFile = u"Keine Datei geöffnet";
        return;
    }
    // The save target's name is preferred to the source file's.
    std::u16string name = FileNamePart(FSaveFile.empty() ? FSourceFile : FSaveFile);
    if (FModified)
        name += u" *";
    FView.Caption = name + u" \u2013 " + ProgramName;
    FView.lblFile = name + u"  \u00B7  LV " + Doc->LVName + u' ' + Doc->LVBez + u"  \u00B7  " + Doc->SourceFormat +
                    u", DA " + Doc->DP + u" \u2013 " + DPName(Doc->DP);
}

void TEditorCore::UStChange(std::u16string_view AText)
{
    // The box keeps the typed text even when the value is refused.
    FView.edtUSt = AText;
    double v = 0;
    // A refused text or a rate of 100 or more leaves the rate unchanged.
    if (!ParseUserNumber(AText, unPercent, v) || v >= 100)
        return;
    FSettings.UStSatz = v;
    // The rate is saved at once; a failure is reported, but the new rate still applies to the
    // document.
    SaveSettings();
    if (Doc) {
        Doc->UStSatz = v;
        UpdateTotals();
    }
}

std::u16string TEditorCore::LangtextToMemo(const TRichText& Paras)
{
    std::u16string out;
    for (std::size_t i = 0; i < Paras.size(); ++i) {
        if (i > 0)
            out += u"\r\n";
        if (Paras[i].IsImage()) {
            out += u"[Bild]";
            continue;
        }
        for (char16_t c : Paras[i].PlainText()) {
            if (c == u'\t')
                out += u"    ";
            else
                out += c;
        }
    }
    return out;
}

bool TEditorCore::ParseUserNumber(std::u16string_view S, TUserNumberKind Kind, double& V, std::u16string* Why)
{
    // The UTF-8 reason is converted only when the text is refused and Why was given.
    std::string why;
    if (ParseStrictNumber(S, Kind, V, why))
        return true;
    if (Why)
        *Why = Utf8ToU16(why);
    return false;
}

void TEditorCore::GridSelectCell(int ACol, int ARow)
{
    // An out-of-range row is ignored; an out-of-range column still selects the row but keeps the
    // current column.
    if (ARow < 0 || ARow >= RowCount())
        return;
    FView.SelectedRow = ARow;
    if (ACol >= 0 && ACol < LvColumnCount)
        FView.SelectedCol = ACol;
    // Only a change of item closes the undo burst, so edits on the new item become a separate
    // step, and refreshes the detail.
    if (TGaebItem* item = RowItem(ARow); item != FCurrent) {
        FUndo.CloseBurst();
        ShowDetail(item);
    }
    ++FView.CellsVersion;
}

int TEditorCore::NextEditableRow(int ACol, int ARow) const
{
    // The search starts below ARow; ARow -1 starts at row 0.
    for (int r = std::max(ARow + 1, 0); r < RowCount(); ++r)
        if (CellEditable(ACol, r))
            return r;
    return -1;
}

bool TEditorCore::FindNext(std::u16string_view AText, bool Forward)
{
    FView.FindStatus.clear();
    const std::u16string needle = FoldCase(TrimView(AText));
    const int n = RowCount();
    if (needle.empty() || n == 0)
        return false;
    // Without a selection, forward begins at row 0 (-1 + 1) and backward at the last row (0 - 1,
    // wrapped).
    const int start = FView.SelectedRow < 0 ? (Forward ? -1 : 0) : FView.SelectedRow;
    for (int step = 1; step <= n; ++step) {
        // The double modulo keeps negative indices in range: n = 5, start 0, backward step 1 gives
        // (-1 % 5 + 5) % 5 = 4; the last step tests the start row itself.
        const int row = ((start + (Forward ? step : -step)) % n + n) % n;
        if (ItemContains(*Rows[static_cast<std::size_t>(row)], needle)) {
            // The current column is kept.
            GridSelectCell(FView.SelectedCol, row);
            return true;
        }
    }
    FView.FindStatus = u"Nicht gefunden";
    return false;
}

void TEditorCore::ShowError(std::u16string_view Intro, const std::exception& E)
{
    // Intro, a blank line, then the exception text, with a single OK button.
    Host.ShowMessage({TDlgType::Error, std::u16string(Intro) + u"\r\n\r\n" + Utf8ToU16(E.what()), {TDlgButton::OK},
        TDlgButton::OK});
}

void TEditorCore::SaveSettings()
{
    // Save failures are reported here and not passed on to the caller.
    try {
        FSettings.Save();
    } catch (const std::exception& e) {
        ShowError(u"Die Einstellungen konnten nicht gespeichert werden:", e);
    }
}
