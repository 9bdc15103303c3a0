#pragma once

// Facts about the picture of a picture paragraph, read from its bytes without
// decoding it; the names of the picture formats; Base64, in which GAEB DA XML
// carries pictures; and how a warning names the text a picture stands in.

#include "model/GaebModel.h"

#include <string>
#include <string_view>

// The format whose signature the bytes begin with; ikNone for none of PNG,
// JPEG and GIF.
TImageKind SniffImageKind(std::string_view Data);

// Size and component count of a JPEG's first start-of-frame marker, read
// without decoding the picture; false when the header cannot be read.
bool ReadJpegHeader(std::string_view Data, int& Width, int& Height, int& Components);

// The pixel size the picture's header declares (PNG header chunk, JPEG frame,
// GIF logical screen); false, and 0 x 0, when it cannot be read or is empty.
bool PicturePixelSize(TImageKind Kind, std::string_view Data, int& Width, int& Height);

// "image/png", "image/jpeg", "image/gif"; empty for ikNone.
std::u16string_view ImageMimeType(TImageKind Kind);
// The kind of a MIME type, ASCII case ignored (image/jpg and image/pjpeg
// count as JPEG); ikNone when it names none of the three.
TImageKind ImageKindOfMime(std::u16string_view Mime);
// "PNG", "JPEG", "GIF"; empty for ikNone.
std::u16string_view ImageKindName(TImageKind Kind);

// Base64 (RFC 4648, standard alphabet). Whitespace anywhere is skipped and
// decoding ends at the first "=". False when any other character turns up or
// the data stops inside a byte; Out then holds what came before.
bool DecodeBase64(std::string_view Text, TBytes& Out);
// Data as Base64 with padding, in one line.
void AppendBase64(std::u16string& Out, std::string_view Data);

// The text a warning names: "Position 01.02.0010", "Bereich 01.02", or for a
// remark (which has no OZ) "Hinweistext" with the start of its short text.
std::u16string ItemPlace(const TGaebItem& Item);
