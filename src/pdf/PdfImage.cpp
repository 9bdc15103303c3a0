/*
 * Turns raw PNG or JPEG bytes into the fields of a TPdfImage, and computes the key that spots
 * identical bytes. PreparePng streams each decoded RGB piece straight into a TZlibWriter, while
 * PrepareJpeg reads only the header and copies the bytes. PictureSize reads the declared size
 * without decoding, so a caller can refuse an oversized picture before either prepare function
 * runs.
 */
#include "pdf/PdfImage.h"

#include "model/RichPicture.h"
#include "pdf/Lookup3.h"
#include "pdf/PdfSyntax.h"
#include "pdf/PngDecode.h"

#include <cstdint>

std::string PictureKey(std::string_view Data)
{
    static const char Hex[] = "0123456789ABCDEF";
    // The hash is written from its lowest nibble into the last digit upwards, so a hash of 0x1A2B
    // over 1234 bytes gives "1234:00001A2B"; the length prefix also separates equal hashes of
    // different sizes.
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
    // Any exception from decoding or from zlib becomes false, so callers see only success or
    // failure.
    try {
        // Each piece of pixels is deflated as it comes: the picture is never held decoded.
        TZlibWriter z;
        if (!DecodePngTo(Data, w, h, [&](std::string_view Rgb) { z.Write(Rgb); }))
            return false;
        packed = z.Finish();
    } catch (...) {
        return false;
    }
    // Image is changed only after decoding has finished, so a failed PNG leaves it as it was.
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
