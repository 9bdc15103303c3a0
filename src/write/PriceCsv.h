#pragma once

// Unit prices exchanged as a CSV table: a template listing every position,
// and reading the filled-in table back into the document.

#include "model/GaebModel.h"

#include <string>

// Reads the CSV text (UTF-8, optional byte order mark; ";" or "," between
// fields, taken from the header row; fields may be quoted with "). The header
// names the columns OZ and EP; others are ignored. Each row sets EP/HasEP of
// the position with that OZ and clears its HasGP; an empty EP leaves the
// position as it is. Prices in German (1.234,50) or plain (1234.50) notation.
// An OZ the LV does not have, an OZ given twice, or a price that is no number
// or negative raises EGaebError naming the line, and nothing is changed.
void ApplyPriceCsv(TGaebDoc& Doc, const std::string& CsvText);
// The same for a file; the message names the file too.
void LoadPriceCsvFile(TGaebDoc& Doc, const std::string& FileName);

// The template: UTF-8 with byte order mark, ";" separated, header
// "OZ;Kurztext;Menge;ME;EP", one row per position in LV order, quantities and
// existing unit prices in German notation.
std::string PriceCsvTemplate(const TGaebDoc& Doc);
void WritePriceCsvTemplate(const TGaebDoc& Doc, const std::string& FileName);
