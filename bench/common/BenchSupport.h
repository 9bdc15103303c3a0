#pragma once

// What the load benchmarks share: generated files in the temporary folder,
// the positions of an LV and the peak memory of a job.

#include "model/GaebModel.h"

#include <cstddef>
#include <functional>
#include <string>

// A file of the temporary folder named after the process and Suffix, written
// by Generate on first use and removed at exit. The same Suffix gives the same file.
const std::string& GeneratedFile(const std::string& Suffix, const std::function<std::string()>& Generate);

// A generated LV of about MiB mebibytes (seed 1) in a file ending in Suffix,
// written on first use as GeneratedFile does.
using TLvGenerate = std::string (*)(std::size_t TargetBytes, unsigned Seed);
const std::string& GeneratedLv(const std::string& Suffix, double MiB, TLvGenerate Generate);

// The positions among Items and their descendants.
std::size_t CountPositions(const std::vector<std::unique_ptr<TGaebItem>>& Items);

// How far the peak resident set grows over the pages in use while Job runs in
// a forked child (freed heap is given back and the peak reset first), in
// bytes; -1 when the child could not report.
double PeakGrowth(const std::function<void()>& Job);
