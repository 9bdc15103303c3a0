/*
 * Applies and reverts recorded undo steps on the document's item tree and keeps the stacks of done
 * and undone steps. Push records a step already carried out and empties the redo stack. Undo and
 * Redo move the top step between the stacks and run Apply in the matching direction, so a
 * structural step's Held item travels out of the tree and back. Each push and each extension of an
 * open burst takes a fresh id, so comparing StateId with the saved id tells whether the document
 * is back at its saved state.
 */
#include "app/UndoStack.h"

#include <utility>

namespace {

using TItemList = std::vector<std::unique_ptr<TGaebItem>>;

void Insert(TItemList& List, int Index, std::unique_ptr<TGaebItem> Item)
{
    // Index must lie within 0 to the list's size; later entries move up by one.
    List.insert(List.begin() + Index, std::move(Item));
}

std::unique_ptr<TGaebItem> Take(TItemList& List, int Index)
{
    // The item is moved out before the entry is erased; the caller then owns it and later entries
    // move down by one.
    std::unique_ptr<TGaebItem> item = std::move(List[static_cast<std::size_t>(Index)]);
    List.erase(List.begin() + Index);
    return item;
}

// Does the step (Forward) or reverts it.
void Apply(TGaebDoc& Doc, TUndoStep& Step, bool Forward)
{
    switch (Step.Kind) {
    case TUndoStep::usEdit:
        for (TItemChange& c : Step.Changes)
            (Forward ? c.After : c.Before).ApplyTo(*c.Item);
        break;
    case TUndoStep::usInsert:
    case TUndoStep::usRemove: {
        TItemList& list = ChildList(Doc, Step.Parent);
        // Forward for an insert step or backward for a remove step inserts: undoing a remove puts
        // Held back at Index, undoing an insert takes the item out into Held.
        const bool insert = (Step.Kind == TUndoStep::usInsert) == Forward;
        if (insert)
            Insert(list, Step.Index, std::move(Step.Held));
        else
            Step.Held = Take(list, Step.Index);
        break;
    }
    case TUndoStep::usMove: {
        TItemList& list = ChildList(Doc, Step.Parent);
        // A swap is its own inverse, so a move step does the same in both directions.
        std::swap(list[static_cast<std::size_t>(Step.Index)], list[static_cast<std::size_t>(Step.Index2)]);
        break;
    }
    }
}

} // namespace

TItemList& ChildList(TGaebDoc& Doc, TGaebItem* Parent)
{
    return Parent ? Parent->Children : Doc.Items;
}

void TUndoStack::Push(TUndoStep Step)
{
    // A new step makes the undone steps unreachable.
    FUndone.clear();
    Step.Id = FNextId++;
    FDone.push_back(std::move(Step));
    FBurstOpen = false;
}

const TUndoStep* TUndoStack::Undo(TGaebDoc& Doc)
{
    // Any undo or redo ends a burst, so typing afterwards starts a step of its own.
    FBurstOpen = false;
    if (FDone.empty())
        return nullptr;
    FUndone.push_back(std::move(FDone.back()));
    FDone.pop_back();
    // Apply runs on the step after it has moved to FUndone, so a taken item lands in Held of the
    // step that stays.
    Apply(Doc, FUndone.back(), false);
    return &FUndone.back();
}

const TUndoStep* TUndoStack::Redo(TGaebDoc& Doc)
{
    FBurstOpen = false;
    if (FUndone.empty())
        return nullptr;
    FDone.push_back(std::move(FUndone.back()));
    FUndone.pop_back();
    Apply(Doc, FDone.back(), true);
    return &FDone.back();
}

TUndoStep* TUndoStack::OpenEditOf(const TGaebItem* Item, std::u16string_view Name)
{
    if (!FBurstOpen || FDone.empty())
        return nullptr;
    TUndoStep& last = FDone.back();
    if (last.Kind != TUndoStep::usEdit || last.Changes.size() != 1 || last.Changes[0].Item != Item ||
        last.Name != Name)
        return nullptr;
    // The step is about to hold one more change: the document it leaves is a new state.
    last.Id = FNextId++;
    return &last;
}

void TUndoStack::Clear()
{
    FDone.clear();
    FUndone.clear();
    // A fresh base id differs from every earlier step id, so no state from before Clear matches
    // again, and the cleared document counts as saved.
    FBaseId = FNextId++;
    FSavedId = FBaseId;
    FBurstOpen = false;
}
