#pragma once

// A bid held against its tender: the same ranges and positions in the same
// order, with the same OZ, quantities, units, provisional marks and (where the
// bid carries them) texts. Only prices and the bidder may differ. Remarks are
// not compared: a bid leaves them out.

#include "check/CheckFinding.h"
#include "model/GaebModel.h"

// Appends one finding (area Ausschreibung) per difference; a difference in the
// order is told once, at the first position out of place.
void CompareWithTender(const TGaebDoc& Bid, const TGaebDoc& Tender, TFindings& Out);
