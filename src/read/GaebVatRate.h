#pragma once

// The VAT rate a GAEB file names for its LV: the key "USt" of the GAEB 2000
// block LVInfo (a rate in percent with a decimal comma, not an amount), the
// element Award/BoQ/BoQInfo/Totals/VAT of a GAEB DA XML file (decimal point).
// The document keeps its own rate; this reads the source the reader kept.

#include "model/GaebModel.h"

// Sets Rate and returns true when Doc's SourceTree or XmlDoc names a rate of
// at least 0 and below 100; otherwise returns false and leaves Rate alone.
bool VatRateOfSource(const TGaebDoc& Doc, double& Rate);
