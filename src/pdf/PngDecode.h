#pragma once

// Turns a PNG picture into plain 8-bit RGB pixels for the PDF writer. Every
// colour type, bit depth and both interlace modes are read; transparency is
// composited on white because the PDF image carries no alpha channel. Chunk
// CRCs, gamma, colour profiles and text chunks are ignored.

#include "model/GaebModel.h"

#include <functional>
#include <string_view>

// Pictures with more pixels than this are refused before any pixel memory is taken.
inline constexpr long long PngMaxPixels = 100'000'000;

// On true, Pixels holds Width*Height*3 bytes (R, G, B), rows top to bottom.
// On false the outputs are to be ignored (Width and Height may hold the header's
// values). Never throws.
bool DecodePng(std::string_view Data, int& Width, int& Height, TBytes& Pixels);

// Receives the decoded pixels in pieces of any length; joined, the pieces are
// the Pixels of DecodePng.
using TPngPixelSink = std::function<void(std::string_view Rgb)>;

// Decodes as DecodePng does but hands the pixels to Sink as they are made. A
// picture without interlacing is never held whole: only its current row is
// kept, and the image data is inflated as the rows need it. An interlaced
// picture is assembled first (Width*Height*3 bytes), as its rows arrive spread
// over seven passes. On false the pieces already handed over are to be thrown
// away. Never throws; an exception from Sink makes the result false.
bool DecodePngTo(std::string_view Data, int& Width, int& Height, const TPngPixelSink& Sink);

// The picture size from the header, read as DecodePng reads it, without
// decoding anything; false when the data has no PNG signature or no positive size.
bool ReadPngSize(std::string_view Data, int& Width, int& Height);
