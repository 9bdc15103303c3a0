// Editing the LV: unit prices at any time, the LV itself in edit mode; every
// change is one step that can be undone.

#include "app/AppSettings.h"
#include "app/EditorCore.h"
#include "app/EditorText.h"

#include <algorithm>

namespace {

const char16_t* const kColumnNames[] = {u"OZ", u"Bezeichnung", u"Menge", u"ME", u"EP"};

// Adds one to a decimal digit string of any length: 0099 gives 0100, 99 gives 100.
std::u16string Increment(std::u16string S)
{
    for (std::size_t i = S.size(); i-- > 0;) {
        if (S[i] != u'9') {
            ++S[i];
            return S;
        }
        S[i] = u'0';
    }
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
    if (Checked == FEditMode)
        return;
    FEditMode = Checked;
    ApplyEditMode();
}

void TEditorCore::ApplyEditMode()
{
    FView.EditMode = FEditMode;
    ShowDetail(FCurrent);
    ++FView.CellsVersion;
}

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
    if (!Doc)
        return;
    EditCheckChange(true);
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
    auto& list = ChildList(*Doc, parent);
    auto item = std::make_unique<TGaebItem>(gkPosition);
    item->Parent = parent;
    if (index > 0 && list[index - 1]->Kind == gkPosition) {
        item->OZ = NextOZ(list[index - 1]->OZ);
    } else {
        const int w = Doc->Lens.empty() ? 2 : Doc->Lens.back();
        std::u16string oz = w <= 1 ? std::u16string(u"1") : std::u16string(static_cast<std::size_t>(w - 1), u'0') + u'1';
        item->OZ = parent ? parent->OZ + u'.' + oz : oz;
    }
    item->Kurztext = u"Neue Position";
    item->ME = u"St";
    item->Menge = 1;
    item->HasMenge = true;
    const std::u16string name = u"Neue Position " + item->OZ;
    InsertNew(std::move(item), parent, index, name);
}

void TEditorCore::NewTitle()
{
    if (!Doc)
        return;
    EditCheckChange(true);
    TGaebItem* cur = FCurrent == FVorbItem.get() ? nullptr : FCurrent;
    if (cur && cur->Kind != gkBereich)
        cur = cur->Parent;
    auto item = std::make_unique<TGaebItem>(gkBereich);
    TGaebItem* parent = nullptr;
    std::size_t index = Doc->Items.size();
    if (cur) {
        index = static_cast<std::size_t>(IndexInOwner(*cur)) + 1;
        parent = cur->Parent;
        item->OZ = NextOZ(cur->OZ);
    } else {
        std::u16string n = IntText(static_cast<long long>(Doc->Items.size()) + 1);
        item->OZ = n.size() < 2 ? u'0' + n : n;
    }
    item->Parent = parent;
    item->Kurztext = u"Neuer Titel";
    const std::u16string name = u"Neuer Titel " + item->OZ;
    InsertNew(std::move(item), parent, index, name);
}

int TEditorCore::IndexInOwner(TGaebItem& AItem)
{
    auto& list = OwnerList(AItem);
    return static_cast<int>(
        std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &AItem; }) - list.begin());
}

void TEditorCore::InsertNew(std::unique_ptr<TGaebItem> AItem, TGaebItem* Parent, std::size_t Index, std::u16string_view StepName)
{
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
    if (!Doc || !FCurrent || FCurrent == FVorbItem.get())
        return;
    if (!FEditMode) {
        Host.ShowMessage({TDlgType::Plain, u"Zum Löschen bitte den Bearbeitungsmodus einschalten.", {TDlgButton::OK},
            TDlgButton::OK});
        return;
    }
    TGaebItem* cur = FCurrent;
    const std::u16string question = cur->Kind == gkBereich
        ? u"Titel \u201E" + cur->OZ + u' ' + cur->Kurztext + u"\u201C mit allen " +
              IntText(static_cast<long long>(cur->Children.size())) + u" Einträgen löschen?"
        : u"\u201E" + cur->OZ + u' ' + cur->Kurztext + u"\u201C löschen?";
    if (Host.ShowMessage({TDlgType::Confirmation, question, {TDlgButton::Yes, TDlgButton::No}, TDlgButton::No}) !=
        TDlgButton::Yes)
        return;
    auto& list = OwnerList(*cur);
    const auto i = static_cast<std::size_t>(IndexInOwner(*cur));
    TGaebItem* select = i + 1 < list.size() ? list[i + 1].get() : i == 0 ? cur->Parent : list[i - 1].get();

    FCurrent = nullptr;
    TUndoStep step;
    step.Kind = TUndoStep::usRemove;
    step.Name = u"Löschen " + StepTarget(*cur);
    step.Parent = cur->Parent;
    step.Index = static_cast<int>(i);
    step.Item = cur;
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
    if (!Doc || !FCurrent || FCurrent == FVorbItem.get() || !FEditMode)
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

void TEditorCore::GridEditingDone(int ACol, int ARow, std::u16string_view AText)
{
    if (FUpdating)
        return;
    TGaebItem* item = RowItem(ARow);
    if (!item)
        return;
    if (!CellEditable(ACol, ARow)) {
        FillRow(ARow);
        return;
    }
    const std::u16string text = Trim(AText);
    const TItemEditState before = TItemEditState::Of(*item);
    double v = 0;
    switch (ACol) {
    case lcOZ:
        if (!text.empty() && text != item->OZ)
            item->SetOZ(text);
        break;
    case lcBez:
        item->SetKurztext(text);
        break;
    case lcMenge:
        if (text.empty())
            item->ClearMenge();
        else if (ParseUserNumber(text, v))
            item->SetMenge(v);
        break;
    case lcME:
        item->SetME(text);
        break;
    case lcEP:
        if (text.empty())
            item->ClearEP();
        else if (ParseUserNumber(text, v) && v >= 0)
            item->SetEP(v);
        break;
    }
    // A total price given by the file no longer counts after any edit of the row.
    item->HasGP = false;

    TUndoStep step;
    step.Kind = TUndoStep::usEdit;
    step.Name = std::u16string(kColumnNames[ACol]) + u' ' + StepTarget(*item);
    step.Changes.push_back({item, before, TItemEditState::Of(*item)});
    FUndo.Push(std::move(step));
    SetModified(true);
    RefreshRows();
    if (item == FCurrent)
        ShowDetail(item);
    UpdateUndoView();
}

void TEditorCore::MemoChange(std::u16string_view AText)
{
    if (FUpdating || !FCurrent || FView.memoLangReadOnly)
        return;
    FView.memoLang = AText;
    const std::u16string name = u"Langtext " + StepTarget(*FCurrent);
    TUndoStep* open = FUndo.OpenEditOf(FCurrent, name);
    const TItemEditState before = open ? TItemEditState() : TItemEditState::Of(*FCurrent, true);
    FCurrent->SetLangtext(PlainTextToParas(AText));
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
    if (!Doc || !FUndo.CanUndo())
        return;
    FCurrent = nullptr;
    const TUndoStep* step = FUndo.Undo(*Doc);
    AfterUndoChange(*step, false);
}

void TEditorCore::CmdRedo()
{
    if (!Doc || !FUndo.CanRedo())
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
    FView.UndoText = undo ? u"Rückgängig: " + undo->Name : std::u16string(u"Rückgängig");
    FView.RedoText = redo ? u"Wiederholen: " + redo->Name : std::u16string(u"Wiederholen");
}
