#pragma once

// The price template as an Excel workbook: one sheet listing the LV's ranges
// and positions with the columns OZ, Kurztext, Menge, ME, EP and GP. The OZ is
// stored as text (a spreadsheet keeps 1.010 as it is), GP is a formula of
// Menge and EP, every range ends in a sum row and the sheet in the net total,
// so the workbook computes what the bid will total. The sheet is protected
// except the EP column, the header row stays in view, the LV's name and phase
// stand on top. Where positions ask for bidder's entries in their texts, two
// columns Angabe-Nr and Angabe follow and each entry has a row below its
// position (a remark's: where the remark stands, named "Hinweis 3"), its
// value cell open for input like the EP. ReadXlsxPrices reads
// the filled workbook back.

#include "model/Clock.h"
#include "model/GaebModel.h"

#include <string>

// The workbook's bytes. Created stamps the document properties (tests pass a
// fixed time). Raises EGaebError when the workbook cannot be built.
TBytes PriceXlsxTemplate(const TGaebDoc& Doc, const TDateTime& Created);
void WritePriceXlsxTemplate(const TGaebDoc& Doc, const std::string& FileName, const TDateTime& Created);
