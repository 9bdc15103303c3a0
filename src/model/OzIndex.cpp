/*
 * Indexes the OZ of an LV's ranges and positions. ForEachNumbered walks the item tree depth first,
 * each parent before its children. It visits every item that is not a remark and whose OZ is not
 * blank after trimming. The public functions use that walk to collect duplicates, build the set of
 * all OZ, or find one item.
 */
#include "model/OzIndex.h"

#include "model/NumberFormat.h"

#include <unordered_map>

namespace {

std::u16string_view TrimmedOZ(std::u16string_view S)
{
    // Any character up to and including the space counts as blank, control characters included.
    while (!S.empty() && S.front() <= u' ')
        S.remove_prefix(1);
    while (!S.empty() && S.back() <= u' ')
        S.remove_suffix(1);
    return S;
}

template <typename F>
void ForEachNumbered(const std::vector<std::unique_ptr<TGaebItem>>& Items, F&& Visit)
{
    for (const auto& item : Items) {
        if (item->Kind != gkHinweis && !TrimmedOZ(item->OZ).empty())
            Visit(*item);
        ForEachNumbered(item->Children, Visit);
    }
}

} // namespace

std::vector<TDuplicateOZ> DuplicateOZs(const TGaebDoc& Doc)
{
    // The keys are views into the items' own OZ strings, which stay valid while this function
    // runs. seen keeps the order of first sightings, so duplicates come out in LV order.
    std::unordered_map<std::u16string_view, std::size_t> index; // OZ -> entry in seen
    std::vector<TDuplicateOZ> seen;
    ForEachNumbered(Doc.Items, [&](const TGaebItem& Item) {
        const std::u16string_view oz = TrimmedOZ(Item.OZ);
        // emplace inserts only on the first sighting; later sightings get the existing entry back,
        // and its count goes up.
        auto [it, fresh] = index.emplace(oz, seen.size());
        if (fresh)
            seen.push_back({std::u16string(oz), 1});
        else
            ++seen[it->second].Count;
    });
    std::vector<TDuplicateOZ> out;
    for (TDuplicateOZ& d : seen)
        if (d.Count > 1)
            out.push_back(std::move(d));
    return out;
}

std::vector<std::u16string> DuplicateOZLines(const std::vector<TDuplicateOZ>& Duplicates)
{
    std::vector<std::u16string> lines;
    for (const TDuplicateOZ& d : Duplicates)
        lines.push_back(u"Die OZ " + d.OZ + u" kommt " + IntText(d.Count) + u"-mal vor.");
    return lines;
}

std::unordered_set<std::u16string> AllOZs(const TGaebDoc& Doc)
{
    std::unordered_set<std::u16string> out;
    ForEachNumbered(Doc.Items, [&](const TGaebItem& Item) { out.emplace(TrimmedOZ(Item.OZ)); });
    return out;
}

const TGaebItem* ItemWithOZ(const TGaebDoc& Doc, std::u16string_view OZ, const TGaebItem* Except)
{
    const std::u16string_view wanted = TrimmedOZ(OZ);
    const TGaebItem* found = nullptr;
    ForEachNumbered(Doc.Items, [&](const TGaebItem& Item) {
        // Keeps the first match; later matches are ignored, but the walk still goes on to the end.
        if (!found && &Item != Except && TrimmedOZ(Item.OZ) == wanted)
            found = &Item;
    });
    return found;
}
