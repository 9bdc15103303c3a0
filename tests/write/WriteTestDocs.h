#pragma once

// Documents built by hand for the writer tests, and helpers around them.

#include "model/Clock.h"
#include "model/GaebModel.h"

#include <memory>
#include <string>

// A tender as a GAEB 2000 or XML reader would build it without a source: two
// range levels, positions with long texts, an index letter, a provisional
// position, an alternative group, a lump sum, remarks and preliminary remarks.
// With Priced, unit prices are set.
std::unique_ptr<TGaebDoc> MakeSampleDoc(bool Priced);

// The time of writing the writer tests pass; golden files carry it.
inline constexpr TDateTime TestStamp {2026, 3, 7, 9, 5, 4};

// Validates an XML file against the schema matching its namespace; returns
// xmllint's complaint, empty when valid. Returns "skip" when schemas or xmllint
// are missing.
std::string ValidateXml(const std::string& File);
