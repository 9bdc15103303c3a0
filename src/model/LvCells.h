#pragma once

// The LV as a table of six columns, as the editor shows it and the command-line
// tool prints it: one home for every cell text and for the count of positions
// still without a unit price.

#include "model/GaebModel.h"

#include <string>

enum TLvColumn {
    lcOZ = 0,
    lcBez = 1,
    lcMenge = 2,
    lcME = 3,
    lcEP = 4,
    lcGP = 5,
};
inline constexpr int LvColumnCount = 6;

// A unit price with two decimals, or three when it carries a fraction of a cent.
std::u16string PriceText(double EP);
// "Hinweis: " and the remark's short text, else the start of its long text on one line.
std::u16string RemarkCaption(const TGaebItem& Remark);
// The text of one cell of Item's row (Col a TLvColumn). A range shows its
// total only in a priced LV: PricedLv is the document's HasPrices(), which the
// caller asks once for all its cells rather than once per range.
std::u16string LvCellText(const TGaebItem& Item, int Col, bool PricedLv);
// Positions without a unit price, excluded positions included.
int CountPositionsWithoutEP(const TGaebDoc& Doc);
