#pragma once

// Ordinal numbers across the LV: which item has an OZ, and which OZ occur
// more than once. Two ranges or positions with one OZ make a bid that the
// client's program cannot match to its tender.

#include "model/GaebModel.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct TDuplicateOZ {
    std::u16string OZ;
    int Count = 0;
};

// Every OZ that more than one range or position has, in LV order (remarks
// carry none). OZ are compared with blanks at both ends trimmed.
std::vector<TDuplicateOZ> DuplicateOZs(const TGaebDoc& Doc);

// One German line per duplicate: "Die OZ 01.01.0004 kommt 2-mal vor."
std::vector<std::u16string> DuplicateOZLines(const std::vector<TDuplicateOZ>& Duplicates);

// The OZ of every range and position, trimmed.
std::unordered_set<std::u16string> AllOZs(const TGaebDoc& Doc);

// The first range or position other than Except whose OZ is OZ, or nullptr.
const TGaebItem* ItemWithOZ(const TGaebDoc& Doc, std::u16string_view OZ, const TGaebItem* Except = nullptr);
