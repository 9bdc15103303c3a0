#pragma once

// What the load benchmarks share: generated files in the temporary folder and
// the peak memory of a job.

#include <functional>
#include <string>

// A file of the temporary folder named after the process and Suffix, written
// by Generate on first use and removed at exit. The same Suffix gives the same file.
const std::string& GeneratedFile(const std::string& Suffix, const std::function<std::string()>& Generate);

// How far the peak resident set grows over the pages in use while Job runs in
// a forked child (freed heap is given back and the peak reset first), in
// bytes; -1 when the child could not report.
double PeakGrowth(const std::function<void()>& Job);
