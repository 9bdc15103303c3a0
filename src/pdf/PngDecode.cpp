#include "pdf/PngDecode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned char PngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Adam7 passes: x start, y start, x step, y step.
constexpr int Adam7[7][4] = {
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
};

std::int32_t ReadU32BE(std::string_view D, std::size_t Offset)
{
    auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(D[Offset + i])); };
    return static_cast<std::int32_t>((b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3));
}

int ReadU16BE(std::string_view D, std::size_t Offset)
{
    return (static_cast<unsigned char>(D[Offset]) << 8) | static_cast<unsigned char>(D[Offset + 1]);
}

int PaethPredictor(int A, int B, int C)
{
    int p = A + B - C;
    int pa = std::abs(p - A), pb = std::abs(p - B), pc = std::abs(p - C);
    if (pa <= pb && pa <= pc)
        return A;
    return pb <= pc ? B : C;
}

int ChannelsOf(int ColorType)
{
    switch (ColorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

class TPngDecoder {
public:
    explicit TPngDecoder(std::string_view AData) : FData(AData) {}
    bool Decode(int& Width, int& Height, TBytes& Pixels);

private:
    void WalkChunks();
    std::uint64_t InflatedSizeNeeded() const;
    bool Inflate(std::uint64_t Needed);
    bool Unfilter(std::uint64_t W, std::uint64_t H);
    unsigned GetSample(const unsigned char* Row, std::uint64_t N) const;
    unsigned ScaleSample(unsigned V) const;
    void StorePixel(const unsigned char* Row, std::uint64_t X, std::uint64_t OutX, std::uint64_t OutY);
    std::uint64_t RowBytes(std::uint64_t W) const { return (W * FBitsPerPixel + 7) / 8; }

    std::string_view FData;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    int FDepth = 8;
    int FColorType = 2;
    int FInterlace = 0;
    bool FHasKey = false;
    int FKeyR = -1, FKeyG = -1, FKeyB = -1; // the key gray is FKeyR
    std::string_view FPalette;
    std::string_view FAlpha;
    TBytes FCompressed;
    TBytes FInflated;
    std::size_t FPos = 0; // running read offset into FInflated
    unsigned FBitsPerPixel = 0;
    TBytes* FPixels = nullptr;
};

void TPngDecoder::WalkChunks()
{
    std::size_t offset = 8;
    const std::size_t size = FData.size();
    while (offset + 8 <= size) {
        std::int32_t length = ReadU32BE(FData, offset);
        if (length < 0 || offset + static_cast<std::size_t>(length) + 12 > size)
            break;
        std::string_view type = FData.substr(offset + 4, 4);
        std::size_t data = offset + 8;
        std::string_view body = FData.substr(data, static_cast<std::size_t>(length));
        if (type == "IHDR") {
            // The header fields are read whatever the declared length, but never past the data.
            if (data + 13 <= size) {
                FWidth = ReadU32BE(FData, data);
                FHeight = ReadU32BE(FData, data + 4);
                FDepth = static_cast<unsigned char>(FData[data + 8]);
                FColorType = static_cast<unsigned char>(FData[data + 9]);
                FInterlace = static_cast<unsigned char>(FData[data + 12]);
            }
        } else if (type == "PLTE") {
            FPalette = body;
        } else if (type == "tRNS") {
            if (FColorType == 3) {
                FAlpha = body;
            } else if (FColorType == 0 && length >= 2) {
                FKeyR = ReadU16BE(FData, data);
                FHasKey = true;
            } else if (FColorType == 2 && length >= 6) {
                FKeyR = ReadU16BE(FData, data);
                FKeyG = ReadU16BE(FData, data + 2);
                FKeyB = ReadU16BE(FData, data + 4);
                FHasKey = true;
            }
        } else if (type == "IDAT") {
            FCompressed.append(body);
        } else if (type == "IEND") {
            break;
        }
        offset += static_cast<std::size_t>(length) + 12;
    }
}

// The bytes the row filters read: every row of every non-empty pass with its filter byte.
std::uint64_t TPngDecoder::InflatedSizeNeeded() const
{
    const std::uint64_t w = static_cast<std::uint64_t>(FWidth), h = static_cast<std::uint64_t>(FHeight);
    if (FInterlace == 0)
        return h * (RowBytes(w) + 1);
    std::uint64_t total = 0;
    for (const auto& p : Adam7) {
        std::uint64_t pw = (w - p[0] + p[2] - 1) / p[2];
        std::uint64_t ph = (h - p[1] + p[3] - 1) / p[3];
        if (pw > 0 && ph > 0)
            total += ph * (RowBytes(pw) + 1);
    }
    return total;
}

// Inflates the whole stream so that every error in it fails the decode, but
// keeps only the bytes the rows can use: a small file cannot claim more memory
// than its header's picture needs.
bool TPngDecoder::Inflate(std::uint64_t Needed)
{
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(FCompressed.data());
    zs.avail_in = static_cast<uInt>(FCompressed.size());
    std::size_t filled = 0;
    std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(Needed, std::max<std::uint64_t>(65536, FCompressed.size() * 4ull)));
    FInflated.resize(capacity);
    unsigned char discard[16384];
    int rc = Z_OK;
    for (;;) {
        bool keeping = filled < Needed;
        if (keeping && filled == FInflated.size())
            FInflated.resize(static_cast<std::size_t>(std::min<std::uint64_t>(Needed, FInflated.size() * 2ull)));
        std::size_t room = keeping ? std::min<std::size_t>(FInflated.size() - filled, 1u << 30) : sizeof discard;
        zs.next_out = keeping ? reinterpret_cast<Bytef*>(FInflated.data() + filled) : discard;
        zs.avail_out = static_cast<uInt>(room);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (keeping)
            filled += room - zs.avail_out;
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK) // data, dictionary and memory errors; Z_BUF_ERROR: the stream is cut short
            break;
    }
    inflateEnd(&zs);
    FInflated.resize(filled);
    return rc == Z_STREAM_END;
}

// Reconstructs W x H pixels at the running offset in place; each row's bytes stay
// behind its filter type byte.
bool TPngDecoder::Unfilter(std::uint64_t W, std::uint64_t H)
{
    const std::uint64_t rowLen = RowBytes(W);
    const std::size_t d = std::max<std::size_t>(1, (FBitsPerPixel + 7) / 8);
    unsigned char* prev = nullptr;
    std::size_t pos = FPos;
    for (std::uint64_t y = 0; y < H; ++y) {
        if (pos + rowLen + 1 > FInflated.size())
            return false;
        unsigned char* row = reinterpret_cast<unsigned char*>(FInflated.data()) + pos + 1;
        const int filter = row[-1];
        const std::size_t n = static_cast<std::size_t>(rowLen);
        switch (filter) {
        case 0:
            break;
        case 1:
            for (std::size_t j = d; j < n; ++j)
                row[j] = static_cast<unsigned char>(row[j] + row[j - d]);
            break;
        case 2:
            if (prev)
                for (std::size_t j = 0; j < n; ++j)
                    row[j] = static_cast<unsigned char>(row[j] + prev[j]);
            break;
        case 3:
            for (std::size_t j = 0; j < n; ++j) {
                int a = j >= d ? row[j - d] : 0;
                int b = prev ? prev[j] : 0;
                row[j] = static_cast<unsigned char>(row[j] + (a + b) / 2);
            }
            break;
        case 4:
            for (std::size_t j = 0; j < n; ++j) {
                int a = j >= d ? row[j - d] : 0;
                int b = prev ? prev[j] : 0;
                int c = prev && j >= d ? prev[j - d] : 0;
                row[j] = static_cast<unsigned char>(row[j] + PaethPredictor(a, b, c));
            }
            break;
        default:
            return false;
        }
        prev = row;
        pos += n + 1;
    }
    return true;
}

unsigned TPngDecoder::GetSample(const unsigned char* Row, std::uint64_t N) const
{
    switch (FDepth) {
    case 8: return Row[N];
    case 16: return (static_cast<unsigned>(Row[2 * N]) << 8) | Row[2 * N + 1];
    default: {
        // Depths 1, 2 and 4 are packed from the most significant bit.
        std::uint64_t bit = N * static_cast<unsigned>(FDepth);
        unsigned shift = 8 - static_cast<unsigned>(bit % 8) - static_cast<unsigned>(FDepth);
        return (Row[bit / 8] >> shift) & ((1u << FDepth) - 1);
    }
    }
}

unsigned TPngDecoder::ScaleSample(unsigned V) const
{
    switch (FDepth) {
    case 8: return V;
    case 16: return V / 256; // the high byte
    default: return V * 255 / ((1u << FDepth) - 1);
    }
}

void TPngDecoder::StorePixel(const unsigned char* Row, std::uint64_t X, std::uint64_t OutX, std::uint64_t OutY)
{
    unsigned r = 0, g = 0, b = 0, a = 255;
    switch (FColorType) {
    case 0: {
        unsigned s = GetSample(Row, X);
        r = g = b = ScaleSample(s);
        if (FHasKey && static_cast<int>(s) == FKeyR)
            a = 0;
        break;
    }
    case 2: {
        unsigned sr = GetSample(Row, 3 * X), sg = GetSample(Row, 3 * X + 1), sb = GetSample(Row, 3 * X + 2);
        if (FHasKey && static_cast<int>(sr) == FKeyR && static_cast<int>(sg) == FKeyG && static_cast<int>(sb) == FKeyB)
            a = 0;
        r = ScaleSample(sr);
        g = ScaleSample(sg);
        b = ScaleSample(sb);
        break;
    }
    case 3: {
        std::size_t i = GetSample(Row, X);
        if (3 * i + 2 < FPalette.size()) {
            r = static_cast<unsigned char>(FPalette[3 * i]);
            g = static_cast<unsigned char>(FPalette[3 * i + 1]);
            b = static_cast<unsigned char>(FPalette[3 * i + 2]);
        }
        if (i < FAlpha.size())
            a = static_cast<unsigned char>(FAlpha[i]);
        break;
    }
    case 4:
        r = g = b = ScaleSample(GetSample(Row, 2 * X));
        a = ScaleSample(GetSample(Row, 2 * X + 1));
        break;
    case 6:
        r = ScaleSample(GetSample(Row, 4 * X));
        g = ScaleSample(GetSample(Row, 4 * X + 1));
        b = ScaleSample(GetSample(Row, 4 * X + 2));
        a = ScaleSample(GetSample(Row, 4 * X + 3));
        break;
    }
    if (a != 255) {
        // On white paper; integer division truncates.
        r = (r * a + 255 * (255 - a)) / 255;
        g = (g * a + 255 * (255 - a)) / 255;
        b = (b * a + 255 * (255 - a)) / 255;
    }
    unsigned char* out = reinterpret_cast<unsigned char*>(FPixels->data()) + (OutY * static_cast<std::uint64_t>(FWidth) + OutX) * 3;
    out[0] = static_cast<unsigned char>(r);
    out[1] = static_cast<unsigned char>(g);
    out[2] = static_cast<unsigned char>(b);
}

bool TPngDecoder::Decode(int& Width, int& Height, TBytes& Pixels)
{
    if (FData.size() < 33 || std::memcmp(FData.data(), PngSignature, 8) != 0)
        return false;
    // Collecting the image data never reallocates.
    FCompressed.reserve(FData.size());
    WalkChunks();
    Width = FWidth;
    Height = FHeight;
    if (FWidth <= 0 || FHeight <= 0 || FCompressed.empty())
        return false;
    if (static_cast<long long>(FWidth) * FHeight > PngMaxPixels)
        return false;
    const int channels = ChannelsOf(FColorType);
    if (channels == 0)
        return false;
    if (FDepth != 1 && FDepth != 2 && FDepth != 4 && FDepth != 8 && FDepth != 16)
        return false;
    FBitsPerPixel = static_cast<unsigned>(channels * FDepth);

    const std::uint64_t needed = InflatedSizeNeeded();
    if (!Inflate(needed))
        return false;
    // Data too short for the rows fails below anyway; it need not take the pixel memory first.
    if (FInflated.size() < needed)
        return false;

    const std::uint64_t w = static_cast<std::uint64_t>(FWidth), h = static_cast<std::uint64_t>(FHeight);
    Pixels.assign(static_cast<std::size_t>(w * h * 3), '\0');
    FPixels = &Pixels;
    if (FInterlace == 0) {
        if (!Unfilter(w, h))
            return false;
        const std::uint64_t stride = RowBytes(w) + 1;
        for (std::uint64_t y = 0; y < h; ++y) {
            const unsigned char* row = reinterpret_cast<const unsigned char*>(FInflated.data()) + y * stride + 1;
            for (std::uint64_t x = 0; x < w; ++x)
                StorePixel(row, x, x, y);
        }
        return true;
    }
    // Any other interlace method is read as Adam7.
    for (const auto& p : Adam7) {
        const std::uint64_t x0 = p[0], y0 = p[1], dx = p[2], dy = p[3];
        const std::uint64_t pw = (w - x0 + dx - 1) / dx, ph = (h - y0 + dy - 1) / dy;
        if (pw == 0 || ph == 0)
            continue;
        if (!Unfilter(pw, ph))
            return false;
        const std::uint64_t stride = RowBytes(pw) + 1;
        for (std::uint64_t y = 0; y < ph; ++y) {
            const unsigned char* row = reinterpret_cast<const unsigned char*>(FInflated.data()) + FPos + y * stride + 1;
            for (std::uint64_t x = 0; x < pw; ++x)
                StorePixel(row, x, x0 + x * dx, y0 + y * dy);
        }
        FPos += static_cast<std::size_t>(ph * stride);
    }
    return true;
}

} // namespace

bool DecodePng(std::string_view Data, int& Width, int& Height, TBytes& Pixels)
{
    Width = 0;
    Height = 0;
    Pixels.clear();
    try {
        TPngDecoder decoder(Data);
        if (decoder.Decode(Width, Height, Pixels))
            return true;
    } catch (...) {
        // Only allocation can throw here; a picture that does not fit in memory is unusable.
    }
    Pixels.clear();
    return false;
}
