#pragma once

// Turns a PNG picture into plain 8-bit RGB pixels for the PDF writer. Every
// colour type, bit depth and both interlace modes are read; transparency is
// composited on white because the PDF image carries no alpha channel. Chunk
// CRCs, gamma, colour profiles and text chunks are ignored.

#include "model/GaebModel.h"

#include <string_view>

// Pictures with more pixels than this are refused before any pixel memory is taken.
inline constexpr long long PngMaxPixels = 100'000'000;

// On true, Pixels holds Width*Height*3 bytes (R, G, B), rows top to bottom.
// On false the outputs are to be ignored (Width and Height may hold the header's
// values). Never throws.
bool DecodePng(std::string_view Data, int& Width, int& Height, TBytes& Pixels);
