/*
 * Compares two LVs by first flattening each item tree, in document order, into its positions and
 * its ranges. New positions are matched to old ones by trimmed OZ, the k-th occurrence of an OZ
 * with the k-th. Positions still left over are then paired when their trimmed short text and plain
 * long text are equal. A longest increasing run of the matched old indexes decides which matches
 * kept their order. Entries are emitted in new order, with removed positions placed where they
 * stood, followed by range totals matched by OZ and the two net totals.
 */
#include "prices/LvDiff.h"

#include "model/NumberFormat.h"
#include "write/GaebEncode.h"

#include <algorithm>
#include <map>

namespace {

// Item points into the document tree and is not owned, so the document must outlive every TFlat.
struct TFlat {
    const TGaebItem* Item;
    std::u16string OZ;       // trimmed
    std::u16string ParentOZ; // trimmed OZ of the range it stands in
};

// Walks depth-first, recording each item before its children, so both lists follow document order;
// items of other kinds are skipped, but their children are still visited.
void Flatten(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<TFlat>& Positions,
    std::vector<const TGaebItem*>& Ranges)
{
    for (const auto& item : Items) {
        if (item->Kind == gkPosition)
            Positions.push_back({item.get(), Trim(item->OZ), item->Parent ? Trim(item->Parent->OZ) : std::u16string()});
        else if (item->Kind == gkBereich)
            Ranges.push_back(item.get());
        Flatten(item->Children, Positions, Ranges);
    }
}

std::u16string MengeText(const TGaebItem& I)
{
    // Always three decimals, so equal quantities give equal text; a missing quantity gives an
    // empty string, which DiffEntryText shows as "(leer)".
    return I.HasMenge ? FormatGrouped(I.Menge, 3) : std::u16string();
}

std::u16string EPText(const TGaebItem& I)
{
    return I.HasEP ? FormatGrouped(I.EP, PriceDecimals(I.EP)) : std::u16string();
}

std::u16string LangText(const TGaebItem& I)
{
    return ParasToPlain(I.Langtext);
}

// Indexes (into Seq) of a longest strictly increasing subsequence.
std::vector<bool> InLongestIncreasing(const std::vector<std::size_t>& Seq)
{
    // tails[k] holds the smallest last value of any strictly increasing run of length k+1 seen so
    // far, and tailIndex[k] holds its position. prev links each element to the end of the run one
    // shorter at the time the element was placed.
    std::vector<std::size_t> tails, tailIndex;
    std::vector<std::ptrdiff_t> prev(Seq.size(), -1);
    for (std::size_t i = 0; i < Seq.size(); ++i) {
        // lower_bound makes an equal value replace rather than extend, which keeps the run
        // strictly increasing. Example: {2,0,1,3} gives tails {2}, then {0}, then {0,1}, then
        // {0,1,3}.
        const auto at = static_cast<std::size_t>(std::lower_bound(tails.begin(), tails.end(), Seq[i]) - tails.begin());
        if (at == tails.size()) {
            tails.push_back(Seq[i]);
            tailIndex.push_back(i);
        } else {
            tails[at] = Seq[i];
            tailIndex[at] = i;
        }
        prev[i] = at > 0 ? static_cast<std::ptrdiff_t>(tailIndex[at - 1]) : -1;
    }
    std::vector<bool> in(Seq.size(), false);
    // Backtracks from the end of the longest run; for {2,0,1,3} the chain 3→1→0 (by position)
    // marks positions 1, 2 and 3. An empty Seq gives an empty result.
    for (std::ptrdiff_t i = tailIndex.empty() ? -1 : static_cast<std::ptrdiff_t>(tailIndex.back()); i >= 0;
         i = prev[static_cast<std::size_t>(i)])
        in[static_cast<std::size_t>(i)] = true;
    return in;
}

} // namespace

std::u16string PositionKindText(const TGaebItem& Item)
{
    if (!Item.Bedarf.empty() && !Item.PosLabel.empty())
        return Item.Bedarf + u", " + Item.PosLabel;
    if (!Item.Bedarf.empty())
        return Item.Bedarf;
    if (!Item.PosLabel.empty())
        return Item.PosLabel;
    return u"Normalposition";
}

std::u16string DiffKindName(TDiffKind Kind)
{
    switch (Kind) {
    case dkAdded: return u"neu";
    case dkRemoved: return u"entfallen";
    case dkChanged: return u"geändert";
    case dkMoved: return u"verschoben";
    }
    // Reached only for a value outside the four kinds.
    return {};
}

std::u16string DiffEntryText(const TDiffEntry& E)
{
    constexpr std::size_t kMaxValue = 40;
    // Length is counted in UTF-16 units; a longer value keeps its first 40 units plus an ellipsis.
    auto cut = [](std::u16string S) {
        if (S.size() > kMaxValue)
            S = S.substr(0, kMaxValue) + u"\u2026";
        return S;
    };
    std::u16string s = DiffKindName(E.Kind) + u" " + E.OZ + u" " + cut(E.Kurztext);
    // The first field follows a dash and each later one a semicolon, as in "geändert 01.0010
    // Aushub – Menge: 10,000 → 12,000; EP: …".
    std::u16string sep = u" \u2013 ";
    for (const TDiffField& f : E.Fields) {
        s += sep + f.Name + u": " + (f.Old.empty() ? u"(leer)" : cut(f.Old)) + u" \u2192 " +
             (f.New.empty() ? u"(leer)" : cut(f.New));
        sep = u"; ";
    }
    if (E.Kind == dkChanged && E.Moved)
        s += sep + u"verschoben";
    return s;
}

std::vector<TDiffField> CompareItems(const TGaebItem& Old, const TGaebItem& New)
{
    std::vector<TDiffField> out;
    // Fields are compared as display text, so values that format the same count as equal.
    auto add = [&](std::u16string Name, std::u16string A, std::u16string B) {
        if (A != B)
            out.push_back({std::move(Name), std::move(A), std::move(B)});
    };
    add(u"OZ", Trim(Old.OZ), Trim(New.OZ));
    add(u"Kurztext", Trim(Old.Kurztext), Trim(New.Kurztext));
    add(u"Langtext", LangText(Old), LangText(New));
    add(u"Menge", MengeText(Old), MengeText(New));
    add(u"ME", Trim(Old.ME), Trim(New.ME));
    add(u"EP", EPText(Old), EPText(New));
    add(u"Art", PositionKindText(Old), PositionKindText(New));
    return out;
}

TLvDiff CompareLvs(const TGaebDoc& Old, const TGaebDoc& New)
{
    std::vector<TFlat> oldPos, newPos;
    std::vector<const TGaebItem*> oldRanges, newRanges;
    Flatten(Old.Items, oldPos, oldRanges);
    Flatten(New.Items, newPos, newRanges);

    // By OZ, the k-th occurrence with the k-th.
    std::map<std::u16string, std::vector<std::size_t>> oldByOZ;
    for (std::size_t i = 0; i < oldPos.size(); ++i)
        oldByOZ[oldPos[i].OZ].push_back(i);
    std::vector<std::ptrdiff_t> match(newPos.size(), -1); // new index -> old index
    std::vector<bool> oldUsed(oldPos.size(), false);
    // Counts the old occurrences of each OZ already used. Example: old has 01.10 at indexes 3 and
    // 7 and new has it three times, so the first two go to 3 and 7 and the third stays unmatched
    // (added).
    std::map<std::u16string, std::size_t> taken;
    for (std::size_t j = 0; j < newPos.size(); ++j) {
        auto it = oldByOZ.find(newPos[j].OZ);
        if (it == oldByOZ.end())
            continue;
        std::size_t& k = taken[newPos[j].OZ];
        if (k < it->second.size()) {
            match[j] = static_cast<std::ptrdiff_t>(it->second[k]);
            oldUsed[it->second[k]] = true;
            ++k;
        }
    }
    // Left over on both sides with the same texts: the position got a new OZ.
    std::map<std::pair<std::u16string, std::u16string>, std::vector<std::size_t>> oldByText;
    // Positions with an empty short text are never paired by text.
    for (std::size_t i = 0; i < oldPos.size(); ++i)
        if (!oldUsed[i] && !Trim(oldPos[i].Item->Kurztext).empty())
            oldByText[{Trim(oldPos[i].Item->Kurztext), LangText(*oldPos[i].Item)}].push_back(i);
    for (std::size_t j = 0; j < newPos.size(); ++j) {
        if (match[j] >= 0)
            continue;
        auto it = oldByText.find({Trim(newPos[j].Item->Kurztext), LangText(*newPos[j].Item)});
        if (it == oldByText.end() || it->second.empty())
            continue;
        // Among equal-text leftovers, the earliest old position is taken first.
        match[j] = static_cast<std::ptrdiff_t>(it->second.front());
        oldUsed[it->second.front()] = true;
        it->second.erase(it->second.begin());
    }

    // Out of order: not on a longest run of matched positions in the old order.
    std::vector<std::size_t> seq;
    std::vector<std::size_t> seqNew;
    // seq holds the matched old indexes in new order; since oldUsed keeps each old index once,
    // they are distinct.
    for (std::size_t j = 0; j < newPos.size(); ++j)
        if (match[j] >= 0) {
            seq.push_back(static_cast<std::size_t>(match[j]));
            seqNew.push_back(j);
        }
    const std::vector<bool> inOrder = InLongestIncreasing(seq);
    std::vector<bool> outOfOrder(newPos.size(), false);
    // Unmatched new positions stay false here; they become added entries.
    for (std::size_t s = 0; s < seq.size(); ++s)
        outOfOrder[seqNew[s]] = !inOrder[s];

    TLvDiff diff;
    // Removed positions are listed before the first new position that follows them in the old LV.
    std::size_t nextOld = 0;
    // nextOld only moves forward, so each unmatched old position is emitted exactly once, just
    // before the first matched new position whose old index lies beyond it. Added entries flush
    // nothing.
    auto flushRemoved = [&](std::size_t UpTo) {
        for (; nextOld < UpTo && nextOld < oldPos.size(); ++nextOld) {
            if (oldUsed[nextOld])
                continue;
            const TGaebItem& o = *oldPos[nextOld].Item;
            TDiffEntry e;
            e.Kind = dkRemoved;
            e.OZ = e.OldOZ = oldPos[nextOld].OZ;
            e.Kurztext = Trim(o.Kurztext);
            e.Old = &o;
            diff.Entries.push_back(std::move(e));
            ++diff.Removed;
        }
    };
    for (std::size_t j = 0; j < newPos.size(); ++j) {
        const TGaebItem& n = *newPos[j].Item;
        if (match[j] < 0) {
            TDiffEntry e;
            e.Kind = dkAdded;
            e.OZ = newPos[j].OZ;
            e.Kurztext = Trim(n.Kurztext);
            e.New = &n;
            diff.Entries.push_back(std::move(e));
            ++diff.Added;
            continue;
        }
        const auto oi = static_cast<std::size_t>(match[j]);
        flushRemoved(oi);
        const TGaebItem& o = *oldPos[oi].Item;
        TDiffEntry e;
        e.OZ = newPos[j].OZ;
        e.OldOZ = oldPos[oi].OZ;
        e.Kurztext = Trim(n.Kurztext);
        e.Old = &o;
        e.New = &n;
        e.Fields = CompareItems(o, n);
        e.Moved = outOfOrder[j] || oldPos[oi].ParentOZ != newPos[j].ParentOZ;
        // A match with no field changes and no move leaves no entry and is not counted.
        if (e.Fields.empty() && !e.Moved)
            continue;
        e.Kind = e.Fields.empty() ? dkMoved : dkChanged;
        ++(e.Kind == dkMoved ? diff.Moved : diff.Changed);
        diff.Entries.push_back(std::move(e));
    }
    // Old positions after the last matched one are listed at the end.
    flushRemoved(oldPos.size());

    std::map<std::u16string, const TGaebItem*> oldRangeByOZ;
    for (const TGaebItem* r : oldRanges)
        oldRangeByOZ.emplace(Trim(r->OZ), r);
    std::map<std::u16string, bool> listed;
    for (const TGaebItem* r : newRanges) {
        TDiffTotal t;
        t.OZ = Trim(r->OZ);
        t.Kurztext = Trim(r->Kurztext);
        t.After = r->Total();
        if (auto it = oldRangeByOZ.find(t.OZ); it != oldRangeByOZ.end())
            t.Before = it->second->Total();
        // Old ranges whose OZ appears here are skipped below; the rest are added with no After
        // value.
        listed[t.OZ] = true;
        diff.RangeTotals.push_back(std::move(t));
    }
    for (const TGaebItem* r : oldRanges) {
        if (listed.contains(Trim(r->OZ)))
            continue;
        diff.RangeTotals.push_back({Trim(r->OZ), Trim(r->Kurztext), r->Total(), std::nullopt});
    }
    diff.NetBefore = Old.Total();
    diff.NetAfter = New.Total();
    return diff;
}
