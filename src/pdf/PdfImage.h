#pragma once

// One picture XObject of a PDF file and the two ways of making it from picture
// bytes: PNG pixels are deflated as they are decoded, JPEG data is stored unchanged.

#include "model/GaebModel.h"

#include <string>
#include <string_view>

struct TPdfImage {
    int Width = 0;  // pixels
    int Height = 0;
    std::string ColorSpace; // PDF name with its slash: /DeviceRGB, /DeviceGray, /DeviceCMYK
    std::string Filter;     // /FlateDecode or /DCTDecode
    std::string Extra;      // further dictionary entries after the filter, usually empty
    TBytes Data;            // the stream data exactly as it goes into the file
    std::string Key;        // de-duplication key: "<length>:<lookup3 hash in hex>"
};

// The key of picture bytes: the length in decimal, a colon, and the lookup3
// hashlittle value (initial value 0) as 8 upper-case hexadecimal digits.
std::string PictureKey(std::string_view Data);

// Fill Image from the picture bytes; false when they cannot be used (bad data
// never throws). PrepareJpeg reads only the header and keeps the bytes as they are.
bool PreparePng(std::string_view Data, TPdfImage& Image);
bool PrepareJpeg(std::string_view Data, TPdfImage& Image);

// The pixel size a PNG or JPEG declares in its header, read without decoding;
// false (and 0 x 0) when the header cannot be read.
bool PictureSize(TImageKind Kind, std::string_view Data, int& Width, int& Height);
