#pragma once

// Price sources made by the tests themselves: workbooks zipped part by part,
// the report's form filled as a bidder's viewer fills it, and the prices a
// bidder types into the editor.

#include "model/GaebModel.h"
#include "prices/PriceSource.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The prices the tests type and read back, by OZ of MakeSampleDoc.
const std::map<std::u16string, double>& TypedPrices();
// Sets the prices as the editor does for typed ones.
void TypePrices(TGaebDoc& Doc, const std::map<std::u16string, double>& Prices);
// The bid (DA 84, GAEB DA XML) of Doc at the writer tests' fixed time.
std::string BidBytes(const TGaebDoc& Doc);

// What PlanPrices raises for the table, empty when it takes it.
std::string PriceRefusal(TGaebDoc& Doc, const TPriceTable& Table);

// A ZIP archive of the parts, deflated unless Stored.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& Parts, bool Stored = false);
// A workbook whose first sheet has the given sheetData rows (XML of <row>
// elements) and shared strings (XML of <si> elements).
std::string MakeWorkbook(const std::string& Rows, const std::string& SharedStrings = "");

// The report's form of Doc (unpriced) with each EP_n field's value set to
// Values[n] (text as typed), saved as a viewer saves it.
std::string FilledForm(const TGaebDoc& Doc, const std::map<int, std::string>& Values);
// The same with fields named as they are ("EP_1", "Angabe_01_0010_2").
std::string FilledFormFields(const TGaebDoc& Doc, const std::map<std::string, std::string>& Values);

std::string WriteTemp(const std::string& Dir, const std::string& Name, const std::string& Bytes);
