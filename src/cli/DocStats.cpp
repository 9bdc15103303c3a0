/*
 * Counts a document's items by kind for the info output. Areas are counted and searched for
 * children; positions and hints are counted where they stand, and their children are not visited.
 * The count of unpriced positions comes from CountPositionsWithoutEP. FileFormatName turns the
 * file-format value into its enum name as text.
 */
#include "DocStats.h"

#include "model/LvCells.h"

namespace {

void CountInto(const std::vector<std::unique_ptr<TGaebItem>>& Items, TDocStats& Stats)
{
    for (const auto& item : Items) {
        switch (item->Kind) {
        case gkBereich:
            ++Stats.Bereiche;
            CountInto(item->Children, Stats);
            break;
        case gkPosition:
            ++Stats.Positionen;
            break;
        case gkHinweis:
            ++Stats.Hinweise;
            break;
        }
    }
}

} // namespace

TDocStats CountItems(const TGaebDoc& Doc)
{
    TDocStats stats;
    CountInto(Doc.Items, stats);
    stats.PositionenOhneEP = CountPositionsWithoutEP(Doc);
    return stats;
}

std::u16string FileFormatName(TGaebFileFormat F)
{
    switch (F) {
    case gfP2000: return u"gfP2000";
    case gfXml: return u"gfXml";
    case gfGaeb90: return u"gfGaeb90";
    // gfUnknown, and any value outside the named cases, leaves the switch and falls through to the
    // final return.
    case gfUnknown: break;
    }
    return u"gfUnknown";
}
