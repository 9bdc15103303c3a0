/*
 * Reads facts about a picture straight from its raw bytes: the format from its leading signature,
 * and the pixel size from the PNG header chunk, the first JPEG frame header or the GIF screen
 * descriptor. It maps formats to MIME types and display names. It also decodes and encodes Base64
 * through a 256-entry lookup table and a bit accumulator, and builds the German place name a
 * warning uses for an item. The byte readers do no bounds checks, so each caller checks the length
 * before reading.
 */
#include "model/RichPicture.h"

#include "read/P2Node.h"

#include <array>
#include <cstdint>

namespace {

unsigned Byte(std::string_view D, std::size_t I)
{
    // Reads through unsigned char, so high bytes give 128 to 255 rather than negative values.
    return static_cast<unsigned char>(D[I]);
}

int ReadU16BE(std::string_view D, std::size_t I)
{
    // Big-endian: the bytes 0x01 0x02 give 258.
    return static_cast<int>((Byte(D, I) << 8) | Byte(D, I + 1));
}

int ReadU16LE(std::string_view D, std::size_t I)
{
    // Little-endian, the byte order GIF uses: the bytes 0x01 0x02 give 513.
    return static_cast<int>(Byte(D, I) | (Byte(D, I + 1) << 8));
}

long long ReadU32BE(std::string_view D, std::size_t I)
{
    // The first byte is widened to long long before the shift by 24, so a high top byte cannot
    // overflow int.
    return (static_cast<long long>(Byte(D, I)) << 24) | (Byte(D, I + 1) << 16) | (Byte(D, I + 2) << 8) | Byte(D, I + 3);
}

bool IsStartOfFrame(unsigned M)
{
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) are not frames.
    return (M >= 0xC0 && M <= 0xCF) && M != 0xC4 && M != 0xC8 && M != 0xCC;
}

constexpr std::string_view PngSignature("\x89PNG\r\n\x1A\n", 8);

// 0-63 for a character of the alphabet, 64 for whitespace, 65 for "=", 66 otherwise.
constexpr std::array<std::uint8_t, 256> Base64Table()
{
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t)
        v = 66;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = i;
    for (char c : {' ', '\t', '\r', '\n', '\f', '\v'})
        t[static_cast<unsigned char>(c)] = 64;
    t['='] = 65;
    return t;
}

// Built at compile time, so decoding needs no setup at run time.
constexpr auto kBase64 = Base64Table();
constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

TImageKind SniffImageKind(std::string_view Data)
{
    // substr stops at the end of the data, so data shorter than the signature just compares
    // unequal instead of being read past.
    if (Data.substr(0, 8) == PngSignature)
        return ikPng;
    if (Data.size() >= 3 && Byte(Data, 0) == 0xFF && Byte(Data, 1) == 0xD8 && Byte(Data, 2) == 0xFF)
        return ikJpeg;
    if (Data.substr(0, 6) == "GIF87a" || Data.substr(0, 6) == "GIF89a")
        return ikGif;
    return ikNone;
}

bool ReadJpegHeader(std::string_view Data, int& Width, int& Height, int& Components)
{
    const std::size_t n = Data.size();
    if (n < 4 || Byte(Data, 0) != 0xFF || Byte(Data, 1) != 0xD8)
        return false;
    // Walks the markers one after another, starting just behind the JPEG start-of-image marker.
    std::size_t offset = 2;
    for (;;) {
        // The frame header's fields reach offset + 9: stop before they could run off the end.
        if (offset + 9 >= n)
            return false;
        if (Byte(Data, offset) != 0xFF)
            return false;
        const unsigned m = Byte(Data, offset + 1);
        // These markers have no length field and take up only their two bytes.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
            offset += 2; // markers without a length
        } else if (m == 0xFF) {
            offset += 1; // fill byte
        } else if (IsStartOfFrame(m)) {
            // In a frame header the segment length sits at +2 and the sample precision at +4,
            // followed by height, width and the component count.
            Height = ReadU16BE(Data, offset + 5);
            Width = ReadU16BE(Data, offset + 7);
            Components = static_cast<int>(Byte(Data, offset + 9));
            return true;
        } else {
            // Any other segment is skipped by its length, which counts its own two bytes but not
            // the two marker bytes.
            offset += static_cast<std::size_t>(ReadU16BE(Data, offset + 2)) + 2;
        }
    }
}

bool PicturePixelSize(TImageKind Kind, std::string_view Data, int& Width, int& Height)
{
    Width = 0;
    Height = 0;
    // Held as long long so that PNG's unsigned 32-bit sizes can be checked against the int range
    // before they are narrowed.
    long long w = 0, h = 0;
    int components = 0, jw = 0, jh = 0;
    switch (Kind) {
    case ikPng:
        // The header chunk comes first: length, "IHDR", width, height.
        if (Data.size() < 24 || Data.substr(0, 8) != PngSignature || Data.substr(12, 4) != "IHDR")
            return false;
        w = ReadU32BE(Data, 16);
        h = ReadU32BE(Data, 20);
        break;
    case ikJpeg:
        if (!ReadJpegHeader(Data, jw, jh, components))
            return false;
        w = jw;
        h = jh;
        break;
    case ikGif:
        // Sniffing again checks for the GIF87a or GIF89a signature; width and height follow as
        // little-endian 16-bit values at bytes 6 and 8.
        if (Data.size() < 10 || SniffImageKind(Data) != ikGif)
            return false;
        w = ReadU16LE(Data, 6);
        h = ReadU16LE(Data, 8);
        break;
    case ikNone:
        return false;
    }
    // PNG sizes are 31-bit numbers; anything else is a broken header.
    if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return false;
    Width = static_cast<int>(w);
    Height = static_cast<int>(h);
    return true;
}

std::u16string_view ImageMimeType(TImageKind Kind)
{
    switch (Kind) {
    case ikPng: return u"image/png";
    case ikJpeg: return u"image/jpeg";
    case ikGif: return u"image/gif";
    case ikNone: break;
    }
    return {};
}

TImageKind ImageKindOfMime(std::u16string_view Mime)
{
    // Tries the three standard names first, then two other spellings of JPEG.
    for (TImageKind k : {ikPng, ikJpeg, ikGif})
        if (SameTextAscii(Mime, ImageMimeType(k)))
            return k;
    if (SameTextAscii(Mime, u"image/jpg") || SameTextAscii(Mime, u"image/pjpeg"))
        return ikJpeg;
    return ikNone;
}

std::u16string_view ImageKindName(TImageKind Kind)
{
    switch (Kind) {
    case ikPng: return u"PNG";
    case ikJpeg: return u"JPEG";
    case ikGif: return u"GIF";
    case ikNone: break;
    }
    return {};
}

bool DecodeBase64(std::string_view Text, TBytes& Out)
{
    Out.clear();
    // Three bytes per four characters; whitespace in the text makes this an overestimate.
    Out.reserve(Text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : Text) {
        const std::uint8_t v = kBase64[static_cast<unsigned char>(c)];
        if (v < 64) {
            // Each character adds six bits, and once eight or more are held the top eight become a
            // byte, leaving 0 to 6 bits. Four characters give 24 bits, three bytes and nothing
            // left over.
            acc = (acc << 6) | v;
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                Out += static_cast<char>((acc >> bits) & 0xFF);
            }
        } else if (v == 65) {
            // Padding: the rest is "=" and whitespace; leftover bits are the padding's.
            return bits < 6;
        } else if (v != 64) {
            return false;
        }
    }
    // Six bits left over cannot make a byte: the text was cut short.
    return bits < 6;
}

void AppendBase64(std::u16string& Out, std::string_view Data)
{
    // Four characters for each started group of three bytes.
    Out.reserve(Out.size() + (Data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= Data.size(); i += 3) {
        const std::uint32_t v = (Byte(Data, i) << 16) | (Byte(Data, i + 1) << 8) | Byte(Data, i + 2);
        Out += kAlphabet[(v >> 18) & 63];
        Out += kAlphabet[(v >> 12) & 63];
        Out += kAlphabet[(v >> 6) & 63];
        Out += kAlphabet[v & 63];
    }
    const std::size_t rest = Data.size() - i;
    if (rest == 0)
        return;
    // The one or two bytes left fill the top of a 24-bit group and the missing bits read as zero.
    // One byte gives two characters and two '=', two bytes give three characters and one '='.
    std::uint32_t v = Byte(Data, i) << 16;
    if (rest == 2)
        v |= Byte(Data, i + 1) << 8;
    Out += kAlphabet[(v >> 18) & 63];
    Out += kAlphabet[(v >> 12) & 63];
    Out += rest == 2 ? kAlphabet[(v >> 6) & 63] : u'=';
    Out += u'=';
}

std::u16string ItemPlace(const TGaebItem& Item)
{
    switch (Item.Kind) {
    case gkPosition: return u"Position " + Item.OZ;
    case gkBereich: return u"Bereich " + Item.OZ;
    case gkHinweis: break;
    }
    constexpr std::size_t kShown = 40;
    std::u16string place = u"Hinweistext";
    if (!Item.Kurztext.empty()) {
        // Cuts the short text to 40 UTF-16 units inside German quotation marks and adds an
        // ellipsis when it was longer.
        place += u" \u201E" + Item.Kurztext.substr(0, kShown);
        if (Item.Kurztext.size() > kShown)
            place += u'\u2026';
        place += u'\u201C';
    }
    return place;
}
