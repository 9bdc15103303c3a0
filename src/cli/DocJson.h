#pragma once

// The document as JSON: a stable interface for other programs. Keys keep the
// order in which they are listed here; numbers are written in their shortest
// form that reads back to the same double.

#include "model/GaebModel.h"

#include <nlohmann/json.hpp>

#include <string>

using TJson = nlohmann::ordered_json;

TJson DocToJson(const TGaebDoc& Doc);
// The document keys without Items, Vorbemerkungen and AGAdresse, plus the counts.
TJson DocInfoJson(const TGaebDoc& Doc);
// Serialises with two-space indentation; strings UTF-8.
std::string DumpJson(const TJson& J);
