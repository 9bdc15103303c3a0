#pragma once

// The price sources behind ReadPriceSource, each reading one kind of file into
// a TPriceTable. They check only what belongs to their format (the table's
// syntax, the workbook's parts, the form's fields); the prices and OZ are
// checked by PlanPrices.

#include "model/GaebModel.h"
#include "model/UserNumber.h"
#include "prices/PriceSource.h"

#include <string>
#include <string_view>

// The template's columns for the bidder's entries in the texts: each entry
// has a row below its position with the entry's number in its text and the value.
inline constexpr const char16_t* EntryNrColumn = u"Angabe-Nr";
inline constexpr const char16_t* EntryColumn = u"Angabe";
// The cells of a row that a table with both entry columns holds.
struct TEntryRowCells {
    int Order = 0;
    std::string RowName; // "Zeile 7"
    std::u16string OZ, Nr, Value;
    std::string OZWhere, NrWhere, ValueWhere, EPWhere;
    bool HasPrice = false; // the EP cell holds something
};
// Takes the row as an entry row when its Angabe-Nr holds something: the
// entry offered, or the fault of its number or of a price beside it. A value
// without a number is a fault too. False for a price row, taken by the caller.
bool TakeEntryRow(TPriceTable& Table, const TEntryRowCells& Row);

// CSV text (UTF-8, optional byte order mark; ";", TAB or "," between fields,
// taken from the header row; a quoted field ends on its own line). The header
// names the columns OZ and EP; others are ignored, except Angabe-Nr and Angabe,
// which give the rows of bidder's entries. Cells the template
// protected from spreadsheet formulas (a leading "'") are read back to their text.
TPriceTable ReadCsvPrices(std::string_view Text);

// An Excel workbook (.xlsx): the first sheet, its header row found by the
// cells "OZ" and "EP" (any columns, any row among the first 50); numbers taken
// as stored, text through the strict parser; shared and inline strings,
// formulas by their cached values. Refuses encrypted, damaged and
// non-workbook files and bounds what a crafted file can make it unpack.
TPriceTable ReadXlsxPrices(std::string_view Bytes);

// Another GAEB file: the prices of its positions matched by OZ. Where the
// tender's position differs (short text, unit, kind), the price is marked for
// review with the old and the new text. Positions without a price offer none.
// Bidder's entries it filled are offered where the tender's position asks for
// the same entry (number and caption).
TPriceTable ReadGaebPrices(const TGaebDoc& Tender, const std::string& FileName);
TPriceTable GaebPricesOf(const TGaebDoc& Tender, const TGaebDoc& Source);

// The report's bid form, filled in: the values of its fields EP_1 … EP_n,
// each checked to stand for the tender's n-th position (count and OZ, which
// the form carries as each field's tooltip), and of its entry fields
// Angabe_<OZ>_<n> for the bidder's entries in the texts.
TPriceTable ReadPdfFormPrices(const TGaebDoc& Tender, std::string_view Bytes);

