#include "pdf/PdfImage.h"

#include "pdf/Lookup3.h"
#include "pdf/PdfSyntax.h"
#include "pdf/PngDecode.h"

#include <cstdint>

namespace {

int ReadU16BE(std::string_view D, std::size_t Offset)
{
    return (static_cast<unsigned char>(D[Offset]) << 8) | static_cast<unsigned char>(D[Offset + 1]);
}

bool IsStartOfFrame(unsigned M)
{
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) are not frames.
    return (M >= 0xC0 && M <= 0xCF) && M != 0xC4 && M != 0xC8 && M != 0xCC;
}

// Reads the JPEG header without decoding the picture: the size and the
// component count of the first start-of-frame marker.
bool ReadJpegHeader(std::string_view Data, int& Width, int& Height, int& Components)
{
    const std::size_t n = Data.size();
    if (n < 4 || static_cast<unsigned char>(Data[0]) != 0xFF || static_cast<unsigned char>(Data[1]) != 0xD8)
        return false;
    std::size_t offset = 2;
    for (;;) {
        // The frame header's fields reach offset + 9: stop before they could run off the end.
        if (offset + 9 >= n)
            return false;
        if (static_cast<unsigned char>(Data[offset]) != 0xFF)
            return false;
        const unsigned m = static_cast<unsigned char>(Data[offset + 1]);
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
            offset += 2; // markers without a length
        } else if (m == 0xFF) {
            offset += 1; // fill byte
        } else if (IsStartOfFrame(m)) {
            Height = ReadU16BE(Data, offset + 5);
            Width = ReadU16BE(Data, offset + 7);
            Components = static_cast<unsigned char>(Data[offset + 9]);
            return true;
        } else {
            offset += static_cast<std::size_t>(ReadU16BE(Data, offset + 2)) + 2;
        }
    }
}

} // namespace

std::string PictureKey(std::string_view Data)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::uint32_t h = HashLittle(Data, 0);
    std::string hex(8, '0');
    for (int i = 7; i >= 0; --i, h >>= 4)
        hex[static_cast<std::size_t>(i)] = Hex[h & 15];
    return IntToStr(static_cast<long long>(Data.size())) + ":" + hex;
}

bool PreparePng(std::string_view Data, TPdfImage& Image)
{
    int w = 0, h = 0;
    TBytes packed;
    try {
        // Each piece of pixels is deflated as it comes: the picture is never held decoded.
        TZlibWriter z;
        if (!DecodePngTo(Data, w, h, [&](std::string_view Rgb) { z.Write(Rgb); }))
            return false;
        packed = z.Finish();
    } catch (...) {
        return false;
    }
    Image.Data = std::move(packed);
    Image.Width = w;
    Image.Height = h;
    Image.ColorSpace = "/DeviceRGB";
    Image.Filter = "/FlateDecode";
    Image.Extra.clear();
    return true;
}

bool PrepareJpeg(std::string_view Data, TPdfImage& Image)
{
    int width = 0, height = 0, components = 0;
    if (!ReadJpegHeader(Data, width, height, components))
        return false;
    switch (components) {
    case 1:
        Image.ColorSpace = "/DeviceGray";
        Image.Extra.clear();
        break;
    case 3:
        Image.ColorSpace = "/DeviceRGB";
        Image.Extra.clear();
        break;
    case 4:
        // Four-component JPEGs are taken as inverted CMYK, as Adobe writes them.
        Image.ColorSpace = "/DeviceCMYK";
        Image.Extra = "/Decode [1 0 1 0 1 0 1 0]";
        break;
    default:
        return false;
    }
    if (width <= 0 || height <= 0)
        return false;
    Image.Width = width;
    Image.Height = height;
    Image.Filter = "/DCTDecode";
    Image.Data.assign(Data);
    return true;
}

bool PictureSize(TImageKind Kind, std::string_view Data, int& Width, int& Height)
{
    Width = 0;
    Height = 0;
    if (Kind == ikPng)
        return ReadPngSize(Data, Width, Height);
    int components = 0;
    if (Kind == ikJpeg && ReadJpegHeader(Data, Width, Height, components) && Width > 0 && Height > 0)
        return true;
    Width = 0;
    Height = 0;
    return false;
}
