// The bidder's entries of the open LV: kept in step with the rows, filled
// one at a time, each an undoable step.

#include "app/EditorCore.h"

#include <unordered_set>

// Keeps FEntries, the flat list of bidder entries in row order, built from FEntryScan, a cache of
// BidderEntriesOf results per item. SyncEntries drops cached items that are no longer in Rows and
// scans only uncached items, so any change to an item's long text needs ForgetEntriesOf before
// SyncEntries. Titles and the preliminary remarks give no entries. Values are set through
// SetBidderEntry, each change as one undo step.
void TEditorCore::SyncEntries()
{
    FEntries.clear();
    if (!Doc) {
        FEntryScan.clear();
        return;
    }
    std::unordered_set<const TGaebItem*> shown(Rows.begin(), Rows.end());
    for (auto it = FEntryScan.begin(); it != FEntryScan.end();)
        it = shown.count(it->first) ? std::next(it) : FEntryScan.erase(it);
    for (TGaebItem* item : Rows) {
        // The preliminary remarks are the client's text; no entry is asked there.
        if (item == FVorbItem.get() || item->Kind == gkBereich)
            continue;
        auto found = FEntryScan.find(item);
        if (found == FEntryScan.end())
            found = FEntryScan.emplace(item, BidderEntriesOf(*item)).first;
        FEntries.insert(FEntries.end(), found->second.begin(), found->second.end());
    }
}

int TEditorCore::OpenEntryCount() const
{
    int n = 0;
    for (const TBidderEntry& e : FEntries)
        n += e.Open ? 1 : 0;
    return n;
}

int TEditorCore::NextOpenEntry(int From) const
{
    const int n = static_cast<int>(FEntries.size());
    // Searches in a circle, starting after From; a negative From starts at index 0. With 5 entries
    // and From 3 it tries 4, 0, 1, 2 and 3. It returns -1 when no entry is open, including when
    // the list is empty.
    for (int k = 1; k <= n; ++k) {
        const int i = ((From < 0 ? -1 : From) + k) % n;
        if (FEntries[static_cast<std::size_t>(i)].Open)
            return i;
    }
    return -1;
}

bool TEditorCore::SetBidderEntry(int Index, std::u16string_view Value)
{
    if (!Doc || Index < 0 || Index >= static_cast<int>(FEntries.size()) || !CommitOpenCell())
        return false;
    // This is a copy, because SyncEntries below rebuilds FEntries.
    const TBidderEntry entry = FEntries[static_cast<std::size_t>(Index)];
    TGaebItem* item = entry.Item;
    TItemEditState before = TItemEditState::Of(*item, true);
    item->SetComplementValue(entry.At, Value);
    TItemEditState after = TItemEditState::Of(*item, true);
    // Only the long text is compared. An unchanged value restores the saved state and records no
    // step.
    if (after.Langtext == before.Langtext) {
        // The same value again changes nothing, not even the edited mark.
        before.ApplyTo(*item);
        return true;
    }
    TUndoStep step;
    step.Kind = TUndoStep::usEdit;
    step.Name = u"Bieterangabe " + (item->OZ.empty() ? item->Kurztext : item->OZ);
    step.Changes.push_back({item, std::move(before), std::move(after)});
    FUndo.Push(std::move(step));
    ForgetEntriesOf(item);
    SyncEntries();
    if (item == FCurrent)
        ShowDetail(FCurrent);
    if (!FModified)
        SetModified(true);
    RefreshRows();
    UpdateUndoView();
    return true;
}

bool TEditorCore::EditEntryAt(TComplementAt At)
{
    if (!FCurrent)
        return false;
    // An entry matches by item, paragraph and run. The method returns false when nothing matches
    // or the user cancels.
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        const TBidderEntry& e = FEntries[i];
        if (e.Item != FCurrent || e.At.Para != At.Para || e.At.Run != At.Run)
            continue;
        TTextRequest q;
        q.Title = u"Bieterangabe";
        q.Prompt = (FCurrent->OZ.empty() ? std::u16string(u"Hinweistext") : u"OZ " + Trim(FCurrent->OZ)) + u"\r\n" +
                   (e.Caption.empty() ? std::u16string(u"Angabe") : e.Caption);
        q.Text = e.Value;
        const std::optional<std::u16string> value = Host.AskText(q);
        return value && SetBidderEntry(static_cast<int>(i), Trim(*value));
    }
    return false;
}
