/*
 * Shows the editor core's bidder entries as rows of a three-column list. Each row is the index of
 * one entry in TEditorCore::BidderEntries. Cell, Open and Show check that index against RowCount.
 * Commit and Show hand the work to the core, which fills the entry and moves the grid selection.
 */
#include "app/BidderEntryList.h"

#include <string>

namespace {

// Plain digits without grouping. They are ASCII, so copying each char into a char16_t keeps them
// exact.
std::u16string Count(std::size_t N)
{
    const std::string s = std::to_string(N);
    return std::u16string(s.begin(), s.end());
}

} // namespace

std::u16string_view TBidderEntryList::ColumnTitle(int Col)
{
    switch (Col) {
    case ecOZ: return u"OZ";
    case ecCaption: return u"Angabe";
    default: return u"Eintrag";
    }
}

std::u16string TBidderEntryList::Cell(int Row, int Col) const
{
    if (Row < 0 || Row >= RowCount())
        return {};
    const TBidderEntry& e = Core.BidderEntries()[static_cast<std::size_t>(Row)];
    switch (Col) {
    case ecOZ: return e.Item->OZ.empty() ? std::u16string(u"Hinweis") : e.Item->OZ;
    case ecCaption: return e.Caption;
    default: return e.Value;
    }
}

bool TBidderEntryList::Open(int Row) const
{
    return Row >= 0 && Row < RowCount() && Core.BidderEntries()[static_cast<std::size_t>(Row)].Open;
}

std::u16string TBidderEntryList::Status() const
{
    const std::size_t all = Core.BidderEntries().size();
    if (all == 0)
        return u"Das LV fragt keine Angaben im Text ab.";
    const auto open = static_cast<std::size_t>(Core.OpenEntryCount());
    // Singular and plural wording. A single filled entry gives "Die Angabe ist ausgefüllt.", and 1
    // open out of 1 gives "1 von 1 Angabe offen".
    if (open == 0)
        return all == 1 ? std::u16string(u"Die Angabe ist ausgefüllt.") : u"Alle " + Count(all) + u" Angaben ausgefüllt.";
    return Count(open) + u" von " + Count(all) + (all == 1 ? u" Angabe offen" : u" Angaben offen");
}

int TBidderEntryList::FirstRow() const
{
    if (RowCount() == 0)
        return -1;
    const int open = Core.NextOpenEntry(-1);
    return open >= 0 ? open : 0;
}

int TBidderEntryList::Commit(int Row, std::u16string_view Text)
{
    // When the core rejects the text, the same row comes back, so the list stays on the entry
    // being typed.
    if (!Core.SetBidderEntry(Row, Text))
        return Row;
    Show(Row);
    return Core.NextOpenEntry(Row);
}

void TBidderEntryList::Show(int Row)
{
    if (Row < 0 || Row >= RowCount())
        return;
    const int row = Core.RowOf(Core.BidderEntries()[static_cast<std::size_t>(Row)].Item);
    // Selects column 1 of the item's grid row. An item with no row in the grid (RowOf below 0)
    // moves nothing.
    if (row >= 0)
        Core.GridSelectCell(1, row);
}
