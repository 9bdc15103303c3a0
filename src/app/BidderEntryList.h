#pragma once

// The list of the bidder's entries in the long texts ("Angaben im Text"):
// one row per entry with OZ, caption and what the bidder entered. The
// window's list dialog shows it and forwards typing here; every entry typed
// is one undoable step of the editor.

#include "app/EditorCore.h"

#include <string>

class TBidderEntryList {
public:
    enum TColumn { ecOZ, ecCaption, ecValue, ecCount };
    static std::u16string_view ColumnTitle(int Col);

    explicit TBidderEntryList(TEditorCore& ACore) : Core(ACore) {}

    int RowCount() const { return static_cast<int>(Core.BidderEntries().size()); }
    // The cell's text; the entry of an open row is empty.
    std::u16string Cell(int Row, int Col) const;
    bool Open(int Row) const;
    // "3 von 5 Angaben offen", "Alle 5 Angaben ausgefüllt", "Das LV fragt keine Angaben im Text ab."
    std::u16string Status() const;
    // The row to start on: the first open entry, else the first row; -1 without rows.
    int FirstRow() const;
    // The bidder typed Text for Row and pressed Enter: the entry is filled as
    // one undoable step, the editor shows its position, and the answer is the
    // row to go to: the next open entry, or -1 when none is left.
    int Commit(int Row, std::u16string_view Text);
    // Shows the entry's position in the editor's table and detail pane.
    void Show(int Row);

private:
    TEditorCore& Core;
};
