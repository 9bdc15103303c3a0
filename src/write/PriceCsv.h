#pragma once

// Unit prices exchanged as a CSV table: a template listing every position,
// and reading the filled-in table back into the document.

#include "model/GaebModel.h"

#include <string>
#include <string_view>

// Reads the CSV text (ReadCsvPrices of the price sources) and applies it
// (ApplyPriceTable): each row sets EP/HasEP of the position with that OZ and
// clears its HasGP; an empty EP removes the position's unit price (the template
// carries the current prices, so a blank is the user's decision); a position
// the table does not name keeps its price. Every faulty row is collected; then
// EGaebError is raised with "Die Preisdatei enthält Fehler:" and one line per
// fault (line, column, cell text, what to write instead; at most 50 lines),
// and nothing is changed.
void ApplyPriceCsv(TGaebDoc& Doc, const std::string& CsvText);
// "Die Preisdatei enthält …" becomes "Die Preisdatei "FileName" enthält …".
std::string NamePriceFile(std::string Message, const std::string& FileName);

// A unit price as a spreadsheet user writes it: German (1.234,50, 1234,50,
// 1234, "12,5 €") or plain (1234.50). Refused, with Why set to a German
// sentence that says how to write it: a "." followed by exactly three digits
// and no "," (5.120: 5120 or 5,12?), mixed or misplaced separators, exponents,
// more than three decimals, signs, and amounts beyond the ten integer digits
// a GAEB unit price holds.
bool ParseCsvPrice(std::u16string_view Text, double& Value, std::string& Why);

// A cell text as the template writes it: a text that a spreadsheet would run as
// a formula (starting with "=", "+", "-", "@", TAB or CR, also behind leading
// blanks) gets a leading "'"; ProtectedCellText undoes it exactly.
std::u16string ProtectCellText(std::u16string_view Text);
std::u16string ProtectedCellText(std::u16string_view Cell);

// The template: UTF-8 with byte order mark, ";" separated, header
// "OZ;Kurztext;Menge;ME;EP", one row per position in LV order, quantities and
// existing unit prices in German notation, cells protected as above, line
// breaks inside a text written as blanks. Where positions ask for bidder's
// entries in their texts, the header goes on with "Angabe-Nr;Angabe" and each
// entry has a row below its position: OZ, "Bieterangabe: <caption>", its
// number in the text and the value entered so far. An entry in a remark has
// its row where the remark stands, named "Hinweis 3" for the LV's third remark.
std::string PriceCsvTemplate(const TGaebDoc& Doc);
void WritePriceCsvTemplate(const TGaebDoc& Doc, const std::string& FileName);
