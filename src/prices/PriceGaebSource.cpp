#include "prices/PriceReaders.h"

#include "model/BidderEntries.h"
#include "model/NumberFormat.h"
#include "prices/LvDiff.h"
#include "read/GaebCodepage.h"
#include "read/GaebReader.h"

#include <map>
#include <set>

namespace {

// Positions the source prices but the tender no longer has are named up to here.
constexpr std::size_t kListedGone = 10;

// What makes a price offered for another position: the short text, the unit
// or the kind. Quantities and long texts may change without changing the price.
bool NeedsReview(const TDiffField& F)
{
    return F.Name == u"Kurztext" || F.Name == u"ME" || F.Name == u"Art";
}

// The bidder's entries an earlier bid filled, offered where the tender's
// position asks for the same entry (same number, same caption).
void OfferEntries(const TGaebDoc& Tender, const TGaebDoc& Source, TPriceTable& Table)
{
    std::map<std::pair<std::u16string, int>, std::u16string> asked;
    for (const TBidderEntry& e : CollectBidderEntries(Tender))
        asked.emplace(std::pair(e.Key, e.Nr), e.Caption);
    std::size_t unmatched = 0;
    int n = 0;
    for (const TBidderEntry& e : CollectBidderEntries(Source)) {
        ++n;
        if (e.Open)
            continue;
        const std::u16string oz = e.Key;
        auto found = asked.find({oz, e.Nr});
        if (found == asked.end() || found->second != e.Caption) {
            ++unmatched;
            continue;
        }
        TEntryOffer o;
        o.Order = 1'000'000 + n;
        o.OZ = oz;
        o.OZWhere = U16ToUtf8(EntryOwnerName(oz)) + " der Quelle";
        o.Nr = e.Nr;
        o.Value = e.Value;
        o.Where = "Bieterangabe " + std::to_string(e.Nr) + " in " + o.OZWhere;
        o.RowName = o.Where;
        Table.EntryValues.push_back(std::move(o));
    }
    if (unmatched > 0)
        Table.Notes.push_back(CountText(static_cast<long long>(unmatched)) +
                              (unmatched == 1 ? u" Bieterangabe der Quelle passt zu keiner Angabe im LV und wurde nicht übernommen."
                                              : u" Bieterangaben der Quelle passen zu keiner Angabe im LV und wurden nicht übernommen."));
}

} // namespace

TPriceTable GaebPricesOf(const TGaebDoc& Tender, const TGaebDoc& Source)
{
    TPriceTable table;
    table.Kind = psGaeb;
    table.BlankClears = false;

    // The comparison runs from the source (what the price was made for) to the tender.
    const TLvDiff diff = CompareLvs(Source, Tender);
    std::map<const TGaebItem*, const TDiffEntry*> bySource;
    for (const TDiffEntry& e : diff.Entries)
        if (e.Old && e.New && Trim(e.Old->OZ) == Trim(e.New->OZ))
            bySource[e.Old] = &e;

    std::set<std::u16string> tenderOZs;
    for (const TGaebItem* p : PricePositions(Tender))
        tenderOZs.insert(Trim(p->OZ));

    std::vector<std::u16string> gone;
    int n = 0;
    for (const TGaebItem* p : PricePositions(Source)) {
        ++n;
        if (!p->HasEP)
            continue;
        const std::u16string oz = Trim(p->OZ);
        if (!tenderOZs.contains(oz)) {
            gone.push_back(oz);
            continue;
        }
        TPriceEntry e;
        e.Order = n;
        e.OZ = oz;
        e.OZWhere = "Position " + U16ToUtf8(oz) + " der Quelle";
        e.RowName = "der " + std::to_string(n) + ". Position der Quelle";
        e.EPWhere = e.OZWhere;
        e.EPNumber = p->EP;
        // A bid may carry quantities and prices only; what it leaves out is not a difference.
        const bool described = !Trim(p->Kurztext).empty() || !Trim(p->ME).empty();
        if (auto it = bySource.find(p); described && it != bySource.end()) {
            for (const TDiffField& f : it->second->Fields) {
                if (!NeedsReview(f) || f.Old.empty())
                    continue;
                e.Review = true;
                const std::u16string sep = e.ReviewOld.empty() ? u"" : u"; ";
                e.ReviewOld += sep + f.Name + u": " + f.Old;
                e.ReviewNew += sep + f.Name + u": " + f.New;
            }
        }
        table.Entries.push_back(std::move(e));
    }
    if (!gone.empty()) {
        std::u16string note = CountText(static_cast<long long>(gone.size())) +
                              (gone.size() == 1 ? u" Preis der Quelle gehört zu einer Position, die das LV nicht hat:"
                                                : u" Preise der Quelle gehören zu Positionen, die das LV nicht hat:");
        for (std::size_t i = 0; i < gone.size() && i < kListedGone; ++i)
            note += (i == 0 ? u" " : u", ") + gone[i];
        if (gone.size() > kListedGone)
            note += u" \u2026";
        table.Notes.push_back(std::move(note));
    }
    OfferEntries(Tender, Source, table);
    return table;
}

TPriceTable ReadGaebPrices(const TGaebDoc& Tender, const std::string& FileName)
{
    const std::unique_ptr<TGaebDoc> source = LoadGaebFile(FileName);
    return GaebPricesOf(Tender, *source);
}
