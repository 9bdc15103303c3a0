#pragma once

// A generous estimate of a written file's length in characters, so that the
// writers reserve their buffer once instead of growing it step by step.

#include "model/GaebModel.h"

#include <cstddef>

std::size_t EstimateWrittenSize(const TGaebDoc& Doc);
