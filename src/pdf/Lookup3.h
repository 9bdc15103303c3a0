#pragma once

// Bob Jenkins' lookup3 hash (hashlittle), the key under which the PDF writer
// stores each distinct picture once. The result is the little-endian variant on
// every machine.

#include <cstdint>
#include <string_view>

std::uint32_t HashLittle(std::string_view Data, std::uint32_t InitVal = 0);
