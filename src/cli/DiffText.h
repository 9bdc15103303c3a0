#pragma once

// The comparison of two LVs for the terminal and as JSON.

#include "DocJson.h"
#include "prices/LvDiff.h"

#include <string>

// A table of the differences (kind, OZ, field, before, after), the range
// totals and the net total before and after, and the counts. Columns: the
// terminal's width, 0 for full width.
std::string DiffText(const TLvDiff& Diff, const std::string& OldName, const std::string& NewName, int Columns);
// {"positionen": [...], "bereiche": [...], "netto": {...}, "anzahl": {...}}
TJson DiffToJson(const TLvDiff& Diff);
