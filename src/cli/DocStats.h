/*
 * The item counts of one LV, plus the name of its file format as text.
 */
#pragma once

#include "model/GaebModel.h"

struct TDocStats {
    int Bereiche = 0;
    int Positionen = 0;
    int Hinweise = 0;
    int PositionenOhneEP = 0; // excluded positions included
};

TDocStats CountItems(const TGaebDoc& Doc);
std::u16string FileFormatName(TGaebFileFormat F);
