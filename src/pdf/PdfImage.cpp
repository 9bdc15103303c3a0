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
    TBytes pixels;
    if (!DecodePng(Data, w, h, pixels))
        return false;
    try {
        Image.Data = ZlibCompress(pixels);
    } catch (...) {
        return false;
    }
    Image.Width = w;
    Image.Height = h;
    Image.ColorSpace = "/DeviceRGB";
    Image.Filter = "/FlateDecode";
    Image.Extra.clear();
    return true;
}

bool PrepareJpeg(std::string_view Data, TPdfImage& Image)
{
    const std::size_t n = Data.size();
    if (n < 4 || static_cast<unsigned char>(Data[0]) != 0xFF || static_cast<unsigned char>(Data[1]) != 0xD8)
        return false;
    std::size_t offset = 2;
    int width = 0, height = 0, components = 0;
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
            height = ReadU16BE(Data, offset + 5);
            width = ReadU16BE(Data, offset + 7);
            components = static_cast<unsigned char>(Data[offset + 9]);
            break;
        } else {
            offset += static_cast<std::size_t>(ReadU16BE(Data, offset + 2)) + 2;
        }
    }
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
