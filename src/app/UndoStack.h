#pragma once

// Undo and redo of the editor's changes. Each step restores the document
// exactly, raw values included: value edits keep the items' edit state before
// and after, structural steps keep the removed subtree itself, so a save after
// undoing writes the bytes of a save before the change.

#include "model/GaebModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One value change of one item.
struct TItemChange {
    TGaebItem* Item = nullptr;
    TItemEditState Before;
    TItemEditState After;
};

struct TUndoStep {
    enum TKind {
        usEdit,   // Changes
        usInsert, // Item put into Parent's list (the document's with no Parent) at Index
        usRemove, // Item taken out of that list at Index
        usMove,   // entries Index and Index2 of that list exchanged
    };
    TKind Kind = usEdit;
    std::u16string Name;            // "EP 01.02.0010", "Neue Position 01.02.0011"
    std::vector<TItemChange> Changes;
    TGaebItem* Parent = nullptr;
    int Index = 0;
    int Index2 = 0;
    TGaebItem* Item = nullptr;      // the inserted, removed or moved item
    std::unique_ptr<TGaebItem> Held; // the item while it is out of the tree
    std::uint64_t Id = 0;           // names the document state after the step
};

class TUndoStack {
public:
    // Records a step that was just done; drops everything that could be redone.
    void Push(TUndoStep Step);
    bool CanUndo() const { return !FDone.empty(); }
    bool CanRedo() const { return !FUndone.empty(); }
    const TUndoStep* NextUndo() const { return FDone.empty() ? nullptr : &FDone.back(); }
    const TUndoStep* NextRedo() const { return FUndone.empty() ? nullptr : &FUndone.back(); }
    // Reverts (repeats) the step and answers it, or nullptr when there is none.
    const TUndoStep* Undo(TGaebDoc& Doc);
    const TUndoStep* Redo(TGaebDoc& Doc);
    // The last step when it is a value edit of Item that is still open for more
    // changes of the same kind (a burst of typing in one long text).
    TUndoStep* OpenEditOf(const TGaebItem* Item, std::u16string_view Name);
    void CloseBurst() { FBurstOpen = false; }
    void OpenBurst() { FBurstOpen = true; }
    void Clear();

    // The state of the document: 0 for the state at Clear, else the Id of the last step done.
    std::uint64_t StateId() const { return FDone.empty() ? FBaseId : FDone.back().Id; }
    // Remembers the current state as the saved one. Typing after a save starts
    // a step of its own, so undoing it comes back to exactly the saved state.
    void MarkSaved()
    {
        FSavedId = StateId();
        FBurstOpen = false;
    }
    bool AtSavedState() const { return StateId() == FSavedId; }

private:
    std::vector<TUndoStep> FDone;
    std::vector<TUndoStep> FUndone;
    std::uint64_t FNextId = 1;
    std::uint64_t FBaseId = 0;
    std::uint64_t FSavedId = 0;
    bool FBurstOpen = false;
};

// The list that holds items of Parent (the document's top level without one).
std::vector<std::unique_ptr<TGaebItem>>& ChildList(TGaebDoc& Doc, TGaebItem* Parent);
