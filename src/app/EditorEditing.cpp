// Editing the LV: unit prices at any time, the LV itself in edit mode; every
// change is one step that can be undone.

#include "app/AppSettings.h"
#include "app/EditorCore.h"
#include "app/EditorText.h"

#include "model/OzIndex.h"
#include "read/GaebCodepage.h"

#include <algorithm>
#include <optional>

namespace {

// Changes the open LV through grid cells, the long-text memo and commands that add, delete or move
// items, and records each change as one step in FUndo so that CmdUndo and CmdRedo can reverse it.
// Each command first calls CommitOpenCell, so a half-typed cell is either taken or stops the
// command before the structure changes. After a change the methods set the modified mark, rebuild
// or refresh the rows, update totals where amounts can change, and refresh the undo labels through
// UpdateUndoView. New items get their OZ from NewItemOZ, which proposes a free number or asks the
// user. kColumnNames names the edited column in undo steps, indexed by the grid column ACol.
const char16_t* const kColumnNames[] = {u"OZ", u"Bezeichnung", u"Menge", u"ME", u"EP"};

// Adds one to a decimal digit string of any length: 0099 gives 0100, 99 gives 100.
std::u16string Increment(std::u16string S)
{
    // Works backwards from the last digit as a carry: each 9 becomes 0 and the first other digit
    // is raised. For example, 0199 turns its two 9s into 0 and its 1 into 2, giving 0200.
    for (std::size_t i = S.size(); i-- > 0;) {
        if (S[i] != u'9') {
            ++S[i];
            return S;
        }
        S[i] = u'0';
    }
    // Reached only when every digit was 9, or S was empty, so the carry adds a leading 1: 999
    // gives 1000, and an empty string gives 1.
    return u'1' + S;
}

// The name of an item in the undo texts: its OZ, or its text when it has none.
std::u16string StepTarget(const TGaebItem& Item)
{
    return Item.OZ.empty() ? Item.Kurztext : Item.OZ;
}

} // namespace

void TEditorCore::ToggleEditMode()
{
    FEditMode = !FEditMode;
    ApplyEditMode();
}

void TEditorCore::EditCheckChange(bool Checked)
{
    // Setting the same state again returns early, so the details and the grid are not redrawn.
    if (Checked == FEditMode)
        return;
    FEditMode = Checked;
    ApplyEditMode();
}

void TEditorCore::ApplyEditMode()
{
    // The details of the current item are shown again under the new mode, and CellsVersion is
    // raised as a change counter for the grid cells.
    FView.EditMode = FEditMode;
    ShowDetail(FCurrent);
    ++FView.CellsVersion;
}

// Works only on the part after the last dot. A digit part is incremented and keeps its width, and
// any other part gets "1" appended. For example, 01.0099 gives 01.0100 and 01.0011A gives
// 01.0011A1.
std::u16string TEditorCore::NextOZ(std::u16string_view AOZ)
{
    if (AOZ.empty())
        return u"1";
    const std::size_t dot = AOZ.rfind(u'.');
    const std::size_t lastStart = dot == std::u16string_view::npos ? 0 : dot + 1;
    const std::u16string_view last = AOZ.substr(lastStart);
    const std::u16string next = AllDigits(last) ? Increment(std::u16string(last)) : std::u16string(last) + u'1';
    return std::u16string(AOZ.substr(0, lastStart)) + next;
}

void TEditorCore::NewPosition()
{
    // Inserts a position after the current item, or at the end of a current title's children. With
    // no current item, or with the preliminary remarks current, it appends at the top level. Edit
    // mode is switched on first.
    if (!Doc || !CommitOpenCell())
        return;
    EditCheckChange(true);
    // The preliminary remarks item counts as no selection, so nothing is placed relative to it.
    TGaebItem* cur = FCurrent == FVorbItem.get() ? nullptr : FCurrent;
    TGaebItem* parent = nullptr;
    std::size_t index = Doc->Items.size();
    if (cur && cur->Kind == gkBereich) {
        parent = cur;
        index = cur->Children.size();
    } else if (cur) {
        parent = cur->Parent;
        index = static_cast<std::size_t>(IndexInOwner(*cur)) + 1;
    }
    std::u16string oz = NewItemOZ(ChildList(*Doc, parent), index, parent, gkPosition);
    // An empty OZ means the user cancelled the OZ question, so nothing is inserted.
    if (oz.empty())
        return;
    auto item = std::make_unique<TGaebItem>(gkPosition);
    item->Parent = parent;
    item->OZ = std::move(oz);
    item->Kurztext = u"Neue Position";
    item->ME = u"St";
    item->Menge = 1;
    // HasMenge is set so that the starting quantity of 1 counts as given.
    item->HasMenge = true;
    const std::u16string name = u"Neue Position " + item->OZ;
    InsertNew(std::move(item), parent, index, name);
}

void TEditorCore::NewTitle()
{
    // Inserts a title as the next sibling of the current title, or of the title that holds the
    // current position. Otherwise it appends at the top level.
    if (!Doc || !CommitOpenCell())
        return;
    EditCheckChange(true);
    TGaebItem* cur = FCurrent == FVorbItem.get() ? nullptr : FCurrent;
    if (cur && cur->Kind != gkBereich)
        cur = cur->Parent;
    TGaebItem* parent = cur ? cur->Parent : nullptr;
    const std::size_t index = cur ? static_cast<std::size_t>(IndexInOwner(*cur)) + 1 : Doc->Items.size();
    std::u16string oz = NewItemOZ(ChildList(*Doc, parent), index, parent, gkBereich);
    if (oz.empty())
        return;
    auto item = std::make_unique<TGaebItem>(gkBereich);
    item->Parent = parent;
    item->OZ = std::move(oz);
    item->Kurztext = u"Neuer Titel";
    const std::u16string name = u"Neuer Titel " + item->OZ;
    InsertNew(std::move(item), parent, index, name);
}

// Finds an OZ for a new item of Kind placed at Index in List. It tries the nearest same-kind
// neighbours first and otherwise asks the user until a free OZ is given. It returns empty only
// when the user cancels.
std::u16string TEditorCore::NewItemOZ(std::vector<std::unique_ptr<TGaebItem>>& List, std::size_t Index,
                                      TGaebItem* Parent, TGaebItemKind Kind)
{
    // The nearest siblings of the same kind before and after the new place.
    const TGaebItem* prev = nullptr;
    const TGaebItem* next = nullptr;
    // Each loop stops at its first match. prev is the closest same-kind item before Index, and
    // next is the closest one at or after it.
    for (std::size_t i = Index; i-- > 0 && !prev;)
        if (List[i]->Kind == Kind)
            prev = List[i].get();
    for (std::size_t i = Index; i < List.size() && !next; ++i)
        if (List[i]->Kind == Kind)
            next = List[i].get();

    const auto lastPart = [](std::u16string_view OZ) {
        const std::size_t dot = OZ.rfind(u'.');
        return OZ.substr(dot == std::u16string_view::npos ? 0 : dot + 1);
    };
    // Holds every OZ in the whole document. A candidate is usable only when it is non-empty and in
    // none of the levels.
    const std::unordered_set<std::u16string> taken = AllOZs(*Doc);
    const auto free = [&](const std::u16string& OZ) { return !OZ.empty() && !taken.contains(OZ); };

    std::u16string proposal;
    // When prev's last part has a letter, NextOZ is tried (0011A gives 0011A1). If that OZ is
    // taken, the user is asked with an empty proposal.
    if (prev && !AllDigits(lastPart(prev->OZ))) {
        // An OZ with an index letter is followed by the same OZ with "1" appended.
        if (const std::u16string oz = NextOZ(prev->OZ); free(oz))
            return oz;
    } else {
        // Numbers of the level's width, between the neighbours' numbers or after the last.
        std::u16string prefix = Parent ? Parent->OZ + u'.' : std::u16string();
        // width is the number of digits at the level. After a prev sibling, the prefix and width
        // come from prev's OZ, and counting starts one above its number: prev 01.0020 gives prefix
        // "01.", width 4 and from 21.
        std::size_t width = 0;
        unsigned long long from = 1;
        if (prev) {
            const std::u16string_view last = lastPart(prev->OZ);
            prefix = std::u16string(prev->OZ.substr(0, prev->OZ.size() - last.size()));
            width = last.size();
            from = std::stoull(U16ToUtf8(last)) + 1;
        } else if (Kind == gkPosition) {
            // Without a prev sibling, a position takes the last entry of Lens (at least 1) as its
            // width, or 2 when Lens is empty.
            width = Doc->Lens.empty() ? 2 : static_cast<std::size_t>(std::max(Doc->Lens.back(), 1));
        } else {
            // A title uses Lens at its depth (0 at the top level) as long as Lens has a deeper
            // entry after it; otherwise it uses 2.
            const std::size_t depth = Parent ? static_cast<std::size_t>(Parent->Depth()) + 1 : 0;
            width = depth + 1 < Doc->Lens.size() ? static_cast<std::size_t>(std::max(Doc->Lens[depth], 1)) : 2;
        }
        // limit is 10^width, capped once it reaches 10^12. A width of 4 gives 10000, so candidates
        // run up to 9999.
        unsigned long long limit = 1;
        for (std::size_t i = 0; i < width && limit < 1000000000000ULL; ++i)
            limit *= 10;
        if (next) {
            // Below the next sibling's number; a number with an index letter
            // (0011A) comes after the plain number (0011).
            const std::u16string_view last = lastPart(next->OZ);
            // Up to 12 leading digits of next's last part become the upper bound, plus one when
            // letters follow. With next 0011A, 11 is still tried; with next 0011 it is not.
            std::size_t digits = 0;
            while (digits < last.size() && digits < 12 && last[digits] >= u'0' && last[digits] <= u'9')
                ++digits;
            if (digits > 0)
                limit = std::min(limit, std::stoull(U16ToUtf8(last.substr(0, digits))) + (digits < last.size() ? 1 : 0));
        }
        // A level of the mask has at most 10^width numbers; each one is looked up once.
        for (unsigned long long n = from; n < limit; ++n) {
            // Pads with zeros on the left to the width, so n = 7 with width 4 gives 0007. Longer
            // numbers stay as they are.
            std::u16string digits = Utf8ToU16(std::to_string(n));
            if (digits.size() < width)
                digits.insert(0, width - digits.size(), u'0');
            if (const std::u16string oz = prefix + digits; free(oz))
                return oz;
        }
        // No free number was found, so the user is asked, and the prefix is offered as the start
        // of the answer.
        proposal = prefix;
    }

    const std::u16string what = Kind == gkPosition ? u"die neue Position" : u"den neuen Titel";
    std::u16string prompt = prev && next
        ? u"Zwischen " + prev->OZ + u" und " + next->OZ + u" ist keine Ordnungszahl frei."
        : std::u16string(u"An dieser Stelle ist keine Ordnungszahl frei.");
    prompt += u"\r\nBitte geben Sie die OZ für " + what + u" ein:";
    TTextRequest request{Kind == gkPosition ? u"Neue Position" : u"Neuer Titel", prompt, proposal};
    // Asks until the answer is a free OZ, and a cancel returns empty. A refused answer is kept as
    // the next proposal, and the warning names the item that already has that OZ.
    for (;;) {
        const std::optional<std::u16string> answer = Host.AskText(request);
        if (!answer)
            return {};
        const std::u16string oz = Trim(*answer);
        if (free(oz))
            return oz;
        request.Text = oz;
        const TGaebItem* other = oz.empty() ? nullptr : ItemWithOZ(*Doc, oz);
        Host.ShowMessage({TDlgType::Warning,
            oz.empty() ? std::u16string(u"Bitte eine OZ eingeben.")
                       : u"Die OZ \u201E" + oz + u"\u201C hat schon \u201E" + other->Kurztext + u"\u201C.",
            {TDlgButton::OK}, TDlgButton::OK});
    }
}

int TEditorCore::IndexInOwner(TGaebItem& AItem)
{
    // Finds the position of AItem in its owner list by pointer. The result equals the list size
    // when AItem is not in the list.
    auto& list = OwnerList(AItem);
    return static_cast<int>(
        std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &AItem; }) - list.begin());
}

void TEditorCore::InsertNew(std::unique_ptr<TGaebItem> AItem, TGaebItem* Parent, std::size_t Index, std::u16string_view StepName)
{
    // The pointer is taken before the move, because AItem is empty afterwards. From here on the
    // list owns the item, and the undo step holds only this raw pointer.
    TGaebItem* added = AItem.get();
    auto& list = ChildList(*Doc, Parent);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(Index), std::move(AItem));
    TUndoStep step;
    step.Kind = TUndoStep::usInsert;
    step.Name = StepName;
    step.Parent = Parent;
    step.Index = static_cast<int>(Index);
    step.Item = added;
    FUndo.Push(std::move(step));
    SetModified(true);
    RebuildRows(added);
    UpdateTotals();
    UpdateUndoView();
}

void TEditorCore::DeleteCurrent()
{
    // Deletes the current item only in edit mode and only after a Yes. A title is deleted together
    // with all its children.
    if (!Doc || !FCurrent || FCurrent == FVorbItem.get() || !CommitOpenCell())
        return;
    if (!FEditMode) {
        Host.ShowMessage({TDlgType::Plain, u"Zum Löschen bitte den Bearbeitungsmodus einschalten.", {TDlgButton::OK},
            TDlgButton::OK});
        return;
    }
    TGaebItem* cur = FCurrent;
    // The number in the question for a title counts its direct children only.
    const std::u16string question = cur->Kind == gkBereich
        ? u"Titel \u201E" + cur->OZ + u' ' + cur->Kurztext + u"\u201C mit allen " +
              CountText(static_cast<long long>(cur->Children.size())) + u" Einträgen löschen?"
        : u"\u201E" + cur->OZ + u' ' + cur->Kurztext + u"\u201C löschen?";
    if (Host.ShowMessage({TDlgType::Confirmation, question, {TDlgButton::Yes, TDlgButton::No}, TDlgButton::No}) !=
        TDlgButton::Yes)
        return;
    auto& list = OwnerList(*cur);
    const auto i = static_cast<std::size_t>(IndexInOwner(*cur));
    // The next selection is the following sibling; otherwise the parent when the item was alone;
    // otherwise the previous sibling. Deleting the last of three items selects the second.
    TGaebItem* select = i + 1 < list.size() ? list[i + 1].get() : i == 0 ? cur->Parent : list[i - 1].get();

    // FCurrent is cleared because the item leaves the tree. The step keeps the same object alive
    // in Held, so undo can put it back.
    FCurrent = nullptr;
    TUndoStep step;
    step.Kind = TUndoStep::usRemove;
    step.Name = u"Löschen " + StepTarget(*cur);
    step.Parent = cur->Parent;
    step.Index = static_cast<int>(i);
    step.Item = cur;
    // Ownership moves into the step before erase, so erase removes only the emptied slot.
    step.Held = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    FUndo.Push(std::move(step));
    SetModified(true);
    RebuildRows(select);
    UpdateTotals();
    UpdateUndoView();
}

void TEditorCore::MoveCurrent(int Delta)
{
    // Swaps the current item with the sibling Delta places away; a target outside the list does
    // nothing. Totals are not updated because no amount changes.
    if (!Doc || !FCurrent || FCurrent == FVorbItem.get() || !FEditMode || !CommitOpenCell())
        return;
    TGaebItem* cur = FCurrent;
    auto& list = OwnerList(*cur);
    const int i = IndexInOwner(*cur);
    const int j = i + Delta;
    if (j < 0 || j >= static_cast<int>(list.size()))
        return;
    std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    TUndoStep step;
    step.Kind = TUndoStep::usMove;
    step.Name = (Delta < 0 ? u"Nach oben " : u"Nach unten ") + StepTarget(*cur);
    step.Parent = cur->Parent;
    step.Index = i;
    step.Index2 = j;
    step.Item = cur;
    FUndo.Push(std::move(step));
    SetModified(true);
    RebuildRows(cur);
    UpdateUndoView();
}

bool TEditorCore::GridEditingDone(int ACol, int ARow, std::u16string_view AText)
{
    // Called when a grid cell's edit ends. It checks the text, applies it to the row's item and
    // records a usEdit step with the item's state before and after. It returns false when the text
    // is refused, leaving the reason in CellError.
    if (FUpdating)
        return true;
    TGaebItem* item = RowItem(ARow);
    // A cell that cannot be edited closes with no change, and its row is refilled from the item.
    if (!item || !CellEditable(ACol, ARow)) {
        FOpenCell.Open = false;
        FView.CellEditing = false;
        FView.CellError.clear();
        if (item)
            FillRow(ARow);
        return true;
    }
    // The cell is recorded as open with its text before any check, so a refusal below leaves it
    // open for CommitOpenCell.
    FOpenCell = {true, ACol, ARow, std::u16string(AText)};
    FView.CellEditing = true;
    const std::u16string text = Trim(AText);
    TItemEditState before = TItemEditState::Of(*item);
    double v = 0;
    std::u16string why;
    switch (ACol) {
    case lcOZ:
        if (text.empty())
            return CellTextRefused(u"Die OZ darf nicht leer sein.");
        // An unchanged OZ skips the duplicate check.
        if (text != item->OZ) {
            if (const TGaebItem* other = ItemWithOZ(*Doc, text, item))
                return CellTextRefused(u"Die OZ \u201E" + text + u"\u201C hat schon \u201E" + other->Kurztext +
                                       u"\u201C. Jede OZ darf nur einmal vorkommen.");
            item->SetOZ(text);
        }
        break;
    case lcBez:
        item->SetKurztext(text);
        break;
    case lcMenge:
        // An empty quantity or price clears the value instead of setting it to zero. Any other
        // text must parse as a number; otherwise ParseUserNumber's reason is shown.
        if (text.empty())
            item->ClearMenge();
        else if (ParseUserNumber(text, unQuantity, v, &why))
            item->SetMenge(v);
        else
            return CellTextRefused(std::move(why));
        break;
    case lcME:
        item->SetME(text);
        break;
    case lcEP:
        if (text.empty())
            item->ClearEP();
        else if (ParseUserNumber(text, unPrice, v, &why))
            item->SetEP(v);
        else
            return CellTextRefused(std::move(why));
        break;
    }
    FOpenCell.Open = false;
    FView.CellEditing = false;
    FView.CellError.clear();
    // A total price given by the file no longer counts after any edit of the row.
    item->HasGP = false;

    TUndoStep step;
    step.Kind = TUndoStep::usEdit;
    // The step is named by the column and the item, for example "Menge 01.0010".
    step.Name = std::u16string(kColumnNames[ACol]) + u' ' + StepTarget(*item);
    step.Changes.push_back({item, std::move(before), TItemEditState::Of(*item)});
    FUndo.Push(std::move(step));
    SetModified(true);
    RefreshRows();
    if (item == FCurrent)
        ShowDetail(item);
    UpdateUndoView();
    return true;
}

bool TEditorCore::CellTextRefused(std::u16string Why)
{
    FView.CellError = std::move(Why);
    return false;
}

void TEditorCore::CellEditorOpened(int ACol, int ARow)
{
    FOpenCell = {true, ACol, ARow, CellText(ACol, ARow)};
    FView.CellEditing = true;
    FView.CellError.clear();
}

void TEditorCore::CellEditorChanged(std::u16string_view AText)
{
    if (FOpenCell.Open)
        FOpenCell.Text = AText;
}

void TEditorCore::CellEditorClosed()
{
    FOpenCell.Open = false;
    FView.CellEditing = false;
    FView.CellError.clear();
}

bool TEditorCore::CommitOpenCell()
{
    if (!FOpenCell.Open)
        return true;
    // This is a copy, because GridEditingDone overwrites FOpenCell.
    const TOpenCell cell = FOpenCell;
    if (GridEditingDone(cell.Col, cell.Row, cell.Text))
        return true;
    // The command that asked stops here; the editor keeps the text.
    FView.SelectedRow = cell.Row;
    FView.SelectedCol = cell.Col;
    Host.ShowMessage({TDlgType::Warning, u"Die Eingabe \u201E" + Trim(cell.Text) +
        u"\u201C wurde nicht übernommen:\r\n\r\n" + FView.CellError +
        u"\r\n\r\nBitte korrigieren Sie die Zelle oder brechen Sie die Eingabe mit Esc ab.", {TDlgButton::OK},
        TDlgButton::OK});
    return false;
}

void TEditorCore::ClearCell(int ACol, int ARow)
{
    // Empties a cell through the normal edit path, so the change becomes an undo step. The OZ cell
    // and cells that are already empty are left alone.
    const TGaebItem* item = RowItem(ARow);
    if (!item || ACol == lcOZ || !CellEditable(ACol, ARow) || CellText(ACol, ARow).empty())
        return;
    GridEditingDone(ACol, ARow, u"");
}

void TEditorCore::MemoChange(std::u16string_view AText)
{
    // Sets the memo's plain text as the current item's long text. Typing in a row is merged into
    // one step: the first change pushes a step and opens a burst, and later changes only update
    // that step's After state.
    if (FUpdating || !FCurrent || FView.memoLangReadOnly)
        return;
    FView.memoLang = AText;
    const std::u16string name = u"Langtext " + StepTarget(*FCurrent);
    TUndoStep* open = FUndo.OpenEditOf(FCurrent, name);
    // before is needed only for a new step. An open step already holds the state from before the
    // burst.
    const TItemEditState before = open ? TItemEditState() : TItemEditState::Of(*FCurrent, true);
    TRichText paras = PlainTextToParas(AText);
    KeepComplements(FCurrent->Langtext, paras);
    FCurrent->SetLangtext(std::move(paras));
    // Drops the item's cached entries so that SyncEntries scans the new long text again.
    ForgetEntriesOf(FCurrent);
    SyncEntries();
    if (open) {
        open->Changes[0].After = TItemEditState::Of(*FCurrent, true);
    } else {
        TUndoStep step;
        step.Kind = TUndoStep::usEdit;
        step.Name = name;
        step.Changes.push_back({FCurrent, before, TItemEditState::Of(*FCurrent, true)});
        FUndo.Push(std::move(step));
        FUndo.OpenBurst();
    }
    if (FCurrent->Kind == gkHinweis)
        FillRow(RowOf(FCurrent));
    if (!FModified)
        SetModified(true);
    // Pictures are gone after the first change; the warning has done its job.
    FView.lblLangHintVisible = false;
    UpdateUndoView();
}

void TEditorCore::CmdUndo()
{
    if (!Doc || !CommitOpenCell() || !FUndo.CanUndo())
        return;
    // FCurrent is cleared first, because the step may take the current item out of the tree.
    FCurrent = nullptr;
    const TUndoStep* step = FUndo.Undo(*Doc);
    AfterUndoChange(*step, false);
}

void TEditorCore::CmdRedo()
{
    if (!Doc || !CommitOpenCell() || !FUndo.CanRedo())
        return;
    FCurrent = nullptr;
    const TUndoStep* step = FUndo.Redo(*Doc);
    AfterUndoChange(*step, true);
}

void TEditorCore::AfterUndoChange(const TUndoStep& Step, bool Redone)
{
    TGaebItem* select = Step.Item;
    if (Step.Kind == TUndoStep::usEdit)
        select = Step.Changes.empty() ? nullptr : Step.Changes.front().Item;
    const bool removed = (Step.Kind == TUndoStep::usInsert && !Redone) || (Step.Kind == TUndoStep::usRemove && Redone);
    if (removed) {
        // The row that takes the removed item's place, as after deleting it.
        auto& list = ChildList(*Doc, Step.Parent);
        const auto i = static_cast<std::size_t>(Step.Index);
        select = i < list.size() ? list[i].get() : i > 0 ? list[i - 1].get() : Step.Parent;
    }
    for (const TItemChange& change : Step.Changes)
        ForgetEntriesOf(change.Item);
    // The modified mark follows the undo position, so undoing back to the saved state clears it.
    SetModified(!FUndo.AtSavedState());
    RebuildRows(select);
    UpdateTotals();
    UpdateUndoView();
}

void TEditorCore::UpdateUndoView()
{
    const TUndoStep* undo = FUndo.NextUndo();
    const TUndoStep* redo = FUndo.NextRedo();
    FView.CanUndo = undo != nullptr;
    FView.CanRedo = redo != nullptr;
    // The labels name the next step, for example "Rückgängig: Löschen 01.0010".
    FView.UndoText = undo ? u"Rückgängig: " + undo->Name : std::u16string(u"Rückgängig");
    FView.RedoText = redo ? u"Wiederholen: " + redo->Name : std::u16string(u"Wiederholen");
}
