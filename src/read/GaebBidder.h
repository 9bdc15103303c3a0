#pragma once

// The bidder (Bieter) of a bid file, read from the source the reader kept: the
// block AN/Adresse of a GAEB 2000 file, the element Award/CTR/Address of a
// GAEB DA XML file. Writers give it back from the document's Bieter fields.

#include "model/GaebModel.h"

// Fills BieterName1, BieterName2, BieterStrasse, BieterPLZ and BieterOrt from
// Doc's SourceTree or XmlDoc; leaves them as they are when the source names no
// bidder. Never fails.
void ReadBidderOfSource(TGaebDoc& Doc);
