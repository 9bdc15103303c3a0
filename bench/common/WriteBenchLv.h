#pragma once

// A synthetic priced LV for the writer benchmarks, built in memory.

#include "model/GaebModel.h"

#include <cstddef>
#include <memory>

// Ranges of two levels with Positions positions in total; every position has a
// short text, a long text of three styled paragraphs with umlauts, quantity,
// unit and unit price.
std::unique_ptr<TGaebDoc> MakeBenchLv(std::size_t Positions);
