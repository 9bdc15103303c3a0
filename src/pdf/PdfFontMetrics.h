#pragma once

// Advance widths of the standard Helvetica faces in WinAnsiEncoding, in 1/1000 em,
// for the codes 32 to 255. The oblique faces share the upright widths.

#include <cstdint>

// Codes below 32 have no width (0).
int HelveticaWidth(std::uint8_t Code, bool Bold);
