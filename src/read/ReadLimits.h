#pragma once

// Nesting limits the readers share, and the sentences that report what a
// limit kept out of the document (TGaebDoc::LoadWarnings). GAEB allows five
// range levels; anything near these limits comes from a broken or hostile
// file, whose depth must not drive the readers, the writers or the editor's
// tree walks off the stack.

#include <cstddef>
#include <string>

// Range levels read by both readers; deeper ranges are left out with all they hold.
constexpr int MaxRangeDepth = 32;
// GAEB 2000 blocks of any kind nested deeper than this are left out with all
// they hold. Deep enough for MaxRangeDepth ranges with their positions,
// descriptions and the blocks inside them.
constexpr int MaxBlockDepth = 64;

// What the ranges left out by MaxRangeDepth held.
struct TDroppedItems {
    std::size_t Ranges = 0;
    std::size_t Positions = 0;
    std::size_t Remarks = 0;

    bool Any() const { return Ranges > 0; }
};

// "Bereiche tiefer als 32 Ebenen wurden nicht gelesen (3 Bereiche, 120 Positionen)."
std::u16string RangeDepthWarning(const TDroppedItems& Dropped);
// "Blöcke tiefer als 64 Ebenen wurden nicht gelesen (12 Blöcke)."
std::u16string BlockDepthWarning(std::size_t Blocks);
