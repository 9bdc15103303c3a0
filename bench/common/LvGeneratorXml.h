#pragma once

// Synthetic GAEB DA XML tenders (DA 83, schema 3.3) for benchmarks: ranges on
// four levels (lot, trade, section, title), positions with formatted long
// texts, remarks, provisional and alternative positions, laid out like the
// exports of common AVA programs (one element per line, inline styles on every
// paragraph and span). About 20,000 positions make 34 MB.

#include <cstddef>
#include <string>

// A tender of about TargetBytes (UTF-8); the same seed gives the same text.
std::string GenerateGaebXml(std::size_t TargetBytes, unsigned Seed);
