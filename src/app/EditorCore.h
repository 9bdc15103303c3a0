#pragma once

// The editor window without a toolkit: the open document and everything
// derived from it for display (rows, cell texts and looks, the detail pane,
// the totals line, the caption), the editing operations with undo, and the file
// commands. The window builds controls, forwards every event here and copies
// the display slots of View() into its controls after each call; nothing here
// depends on how it draws.

#include "app/CheckList.h"
#include "app/EditorHost.h"
#include "app/UndoStack.h"
#include "model/BidderEntries.h"
#include "model/GaebModel.h"
#include "model/LvCells.h"
#include "model/UserNumber.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TAppSettings;

enum class TCellAlign { Left, Right };

// How one table cell is painted. Colours are ARGB.
struct TCellStyle {
    int FontSize = 13;
    bool Bold = false;
    bool Italic = false;
    std::uint32_t TextColor = 0xFF000000;
    std::uint32_t Background = 0xFFFFFFFF;
    TCellAlign Align = TCellAlign::Left;
    int PadLeft = 6; // text rectangle inset from the cell's left edge (indent included)
    int PadRight = 6;
};

// The display slots the window copies into its controls. Named after the controls.
struct TEditorView {
    std::u16string Caption = u"Brisolt Editor";
    std::u16string lblFile = u"Keine Datei geöffnet";
    bool lblOpenVisible = true;
    std::u16string lblDetailHead;
    std::u16string lblDetailInfo;
    std::u16string memoLang;
    bool memoLangReadOnly = true;
    bool lblLangHintVisible = false;
    std::u16string lblNetto;
    std::u16string lblUSt;
    std::u16string lblBrutto;
    std::u16string edtUSt;         // set when the window is built
    bool EditMode = false;         // chkEdit, miEdit's check mark, the five editing buttons
    bool CanUndo = false;
    bool CanRedo = false;
    std::u16string UndoText = u"Rückgängig";   // "Rückgängig: EP 01.02.0010"
    std::u16string RedoText = u"Wiederholen";
    int SelectedRow = -1; // the table's current cell
    int SelectedCol = 1;
    // Bumped when the rows were rebuilt (row count or order may differ) and when
    // cell texts may have changed; the window reloads or repaints its table.
    std::uint64_t RowsVersion = 0;
    std::uint64_t CellsVersion = 0;
    std::u16string FindStatus; // "Nicht gefunden" after a search without a hit
    // Why the text of the open cell editor was refused; the editor stays open
    // with it. Empty while there is nothing to say.
    std::u16string CellError;
    // The core holds an open cell editor (its text not yet committed). When
    // the core commits it before a command, this turns false and the window
    // closes its editor without committing again.
    bool CellEditing = false;
    // Bumped when the keyboard belongs in the table (a document was opened).
    std::uint64_t FocusGrid = 0;
    // Bumped when "Angebot prüfen" ran: the window shows the list of findings.
    std::uint64_t ShowChecks = 0;
};

// A file of the "Zuletzt geöffnet" list.
struct TRecentFile {
    std::string Path; // UTF-8
    bool Exists = false;
};

class TEditorCore {
public:
    static constexpr const char16_t* ProgramName = u"Brisolt Editor";

    TEditorCore(IEditorHost& AHost, TAppSettings& ASettings);
    ~TEditorCore();
    TEditorCore(const TEditorCore&) = delete;
    TEditorCore& operator=(const TEditorCore&) = delete;

    const TEditorView& View() const { return FView; }
    const TGaebDoc* Document() const { return Doc.get(); }
    bool Modified() const { return FModified; }
    bool EditMode() const { return FEditMode; }
    const std::string& SourceFile() const { return FSourceFile; }
    const std::string& SaveFile() const { return FSaveFile; }
    TGaebItem* Current() const { return FCurrent; }
    const TGaebItem* VorbItem() const { return FVorbItem.get(); }

    // --- State and display ---
    void SetDocument(std::unique_ptr<TGaebDoc> ADoc, const std::string& AFileName);
    void RebuildRows(TGaebItem* ASelect);
    void FillRow(int Index);
    void RefreshRows();
    int RowCount() const { return static_cast<int>(Rows.size()); }
    TGaebItem* RowItem(int Index) const;
    int RowOf(const TGaebItem* AItem) const;
    std::vector<std::unique_ptr<TGaebItem>>& OwnerList(TGaebItem& AItem);
    bool CellEditable(int ACol, int ARow) const;
    std::u16string CellText(int ACol, int ARow) const;
    TCellStyle CellStyle(int ACol, int ARow) const;
    void ShowDetail(TGaebItem* AItem);
    void UpdateTotals();
    void SetModified(bool Value);
    void UpdateTitle();
    static std::u16string LangtextToMemo(const TRichText& Paras);
    // A number typed into a cell or the VAT box, read by the strict rules of
    // ParseStrictNumber; Why (when given) receives the reason of a refusal.
    static bool ParseUserNumber(std::u16string_view S, TUserNumberKind Kind, double& V, std::u16string* Why = nullptr);

    // --- Events of the window ---
    void GridSelectCell(int ACol, int ARow);
    // A committed cell edit with the editor's text. False when the text is
    // refused: nothing changes, View().CellError says why and the cell editor
    // stays open with the text (Esc cancels it).
    bool GridEditingDone(int ACol, int ARow, std::u16string_view AText);
    // The table's cell editor opened on a cell, its text changed, or it was
    // closed without committing (Esc).
    void CellEditorOpened(int ACol, int ARow);
    void CellEditorChanged(std::u16string_view AText);
    void CellEditorClosed();
    // Commits the open cell editor before a command reads or discards the
    // document. False when its text is refused: the command then stops, the
    // editor stays open, and the reason is shown.
    bool CommitOpenCell();
    // Entf or Backspace on a cell: removes its value (a price, a quantity, a
    // unit, a short text) as one undoable step; nothing on cells that cannot
    // be edited, are empty, or have no empty value (OZ).
    void ClearCell(int ACol, int ARow);
    // Every change of the long-text editor with its whole text.
    void MemoChange(std::u16string_view AText);
    // The VAT rate box was committed with this text.
    void UStChange(std::u16string_view AText);
    void EditCheckChange(bool Checked);
    // The next row below ARow whose ACol cell is editable, -1 when none (Enter in a price cell).
    int NextEditableRow(int ACol, int ARow) const;
    // Selects the next (or previous) row, from the selected one on and wrapping
    // around, whose OZ, short text or long text contains AText, ignoring case.
    // False and FindStatus "Nicht gefunden" when no row has it.
    bool FindNext(std::u16string_view AText, bool Forward);
    // First tick of the start timer with the program's parameters (without the program).
    void StartTimer(const std::vector<std::string>& Args);
    // Files dropped on the window; only the first is opened.
    void DropFiles(const std::vector<std::string>& Files);
    // The window asks whether it may close.
    bool FormCloseQuery();

    // --- Editing ---
    void ToggleEditMode();
    void ApplyEditMode();
    void NewPosition();
    void NewTitle();
    void DeleteCurrent();
    void MoveCurrent(int Delta);
    static std::u16string NextOZ(std::u16string_view AOZ);
    void CmdUndo();
    void CmdRedo();

    // --- The bidder's entries in the long texts (text complements) ---
    // Every entry of the LV in the order of the rows.
    const std::vector<TBidderEntry>& BidderEntries() const { return FEntries; }
    int OpenEntryCount() const;
    // Fills entry Index with Value (an empty value opens it again) as one
    // undoable step and refreshes the display. False when there is no such
    // entry or the open cell's text is refused.
    bool SetBidderEntry(int Index, std::u16string_view Value);
    // The first open entry after From, wrapping around; -1 when none is open.
    int NextOpenEntry(int From) const;
    // The user clicked the entry at At of the shown long text: asks for its
    // value (the current one proposed) and fills it. False when At holds no
    // entry of the current item or the user cancels.
    bool EditEntryAt(TComplementAt At);

    // --- File commands ---
    bool ConfirmDiscard();
    bool OpenFile(const std::string& AFileName);
    void CmdOpen();
    bool SaveTo(const std::string& AFileName);
    void CmdSave();
    void CmdSaveAs();
    void CmdExport();
    void CmdPdf();
    void CmdBidder();
    void CmdAbout();
    void CmdExit();
    void CmdExportPriceCsv();
    // The "Zuletzt geöffnet" list, newest first; missing files marked.
    std::vector<TRecentFile> RecentFiles() const;
    void OpenRecent(int Index);
    void CmdImportPriceCsv();
    // "Preise übernehmen aus …": a CSV table, an Excel workbook, another GAEB
    // file or a filled PDF form, told apart by content; one undo step.
    void CmdImportPrices();
    // "LV vergleichen …": an earlier version of the LV against the open one;
    // the differences in a list, the position picked there selected.
    void CmdCompareLv();
    void CopyBidder();
    static std::u16string GaebFilePatterns();

    // --- Checking the bid (EditorCheck.cpp) ---
    // "Angebot prüfen": checks the bid the export would write from the open
    // LV (its own findings, the bid against the schema of the settings'
    // XsdDir, the bid read back against the open LV as its tender) into Checks().
    void CmdCheckBid();
    const TCheckList& Checks() const { return FChecks; }
    // A double-click or Enter on a finding: selects its position's row; false
    // when the finding names no item of the open LV.
    bool GotoFinding(int Row);

private:
    // Fields in the order of the window's state.
    std::unique_ptr<TGaebDoc> Doc;
    std::unique_ptr<TGaebItem> FVorbItem;
    std::vector<TGaebItem*> Rows;
    std::string FSourceFile;
    std::string FSaveFile;
    bool FModified = false;
    bool FEditMode = false;
    bool FUpdating = false;
    TGaebItem* FCurrent = nullptr;
    // Doc->HasPrices() as of the last UpdateTotals, which every change of a
    // price is followed by: ranges show their totals only in a priced LV.
    bool FPricedLv = false;

    IEditorHost& Host;
    TAppSettings& FSettings;
    TEditorView FView;
    TUndoStack FUndo;

    void ShowError(std::u16string_view Intro, const std::exception& E);
    // One warning dialog: Intro, then one warning a line; nothing when there are none.
    void ShowWarnings(std::u16string_view Intro, const std::vector<std::u16string>& Warnings);
    // Without a document: says so and answers false.
    bool HasDocumentOrSay();
    // A save dialog (overwrite question, the source's folder unless given);
    // empty when cancelled. Ext0/Ext1 complete a name typed without extension
    // by the filter entry selected.
    std::string AskSaveName(TFileDialogRequest Request, const std::u16string& Ext0, const std::u16string& Ext1);
    int IndexInOwner(TGaebItem& AItem);
    // Puts a new item into Parent's list at Index as one undoable step and selects it.
    void InsertNew(std::unique_ptr<TGaebItem> AItem, TGaebItem* Parent, std::size_t Index, std::u16string_view StepName);
    void SaveSettings();
    // Puts the folder of a file just opened, saved or exported into the settings.
    void RememberFolder(const std::string& Path);
    // The OZ a new item gets in List at Index: the next free number after the
    // preceding sibling of its kind, below the following one; asks the user
    // when no number fits. Empty when the user cancels.
    std::u16string NewItemOZ(std::vector<std::unique_ptr<TGaebItem>>& List, std::size_t Index, TGaebItem* Parent,
                             TGaebItemKind Kind);
    bool CellTextRefused(std::u16string Why);
    // Reads the price source, asks about prices "geändert, bitte prüfen",
    // applies them as one undo step named StepName and shows the result.
    // Asks for a price source with this dialog and applies it as one step.
    void AskAndApplyPriceFile(std::u16string Title, std::u16string Filter, std::u16string_view StepName);
    void ApplyPriceFile(const std::string& Path, std::u16string_view StepName);
    struct TOpenCell {
        bool Open = false;
        int Col = 0;
        int Row = 0;
        std::u16string Text;
    } FOpenCell;
    void AfterUndoChange(const TUndoStep& Step, bool Redone);
    // The entries of each item whose long text was searched for them, so that
    // a change searches only the texts it touched; FEntries follows Rows.
    std::unordered_map<const TGaebItem*, std::vector<TBidderEntry>> FEntryScan;
    std::vector<TBidderEntry> FEntries;
    // Searches the rows not searched yet, forgets items no longer shown, and
    // orders the entries by row.
    void SyncEntries();
    void ForgetEntriesOf(const TGaebItem* Item) { FEntryScan.erase(Item); }
    TCheckList FChecks;
    // Checks the bid before the export writes it; shows its Fehler and asks
    // whether to export anyway. True when the export may go on.
    bool ConfirmBidCheck(const std::string& FileName);
    TFindings RunBidCheck(bool Xml);
    void UpdateUndoView();
};
