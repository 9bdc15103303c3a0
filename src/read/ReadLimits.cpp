/*
 * Builds the German warnings for content the nesting limits dropped, naming the limit and counting
 * what was left out.
 */
#include "read/ReadLimits.h"

#include "read/GaebCodepage.h"

namespace {

std::string Count(std::size_t N, const char* One, const char* Many)
{
    // Only exactly one takes the singular, so 1 gives "1 Block", while 0 and 2 take the plural.
    return std::to_string(N) + " " + (N == 1 ? One : Many);
}

} // namespace

std::u16string RangeDepthWarning(const TDroppedItems& Dropped)
{
    std::string counts = Count(Dropped.Ranges, "Bereich", "Bereiche");
    counts += ", " + Count(Dropped.Positions, "Position", "Positionen");
    // Ranges and positions always appear, even at zero. Remarks are named only when some were
    // dropped.
    if (Dropped.Remarks > 0)
        counts += ", " + Count(Dropped.Remarks, "Hinweis", "Hinweise");
    return Utf8ToU16("Bereiche tiefer als " + std::to_string(MaxRangeDepth) + " Ebenen wurden nicht gelesen (" + counts +
                     ").");
}

std::u16string BlockDepthWarning(std::size_t Blocks)
{
    return Utf8ToU16("Blöcke tiefer als " + std::to_string(MaxBlockDepth) + " Ebenen wurden nicht gelesen (" +
                     Count(Blocks, "Block", "Blöcke") + ").");
}
