#include "pdf/PngDecode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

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

// Bytes inflated and pixels handed on per step.
constexpr std::size_t PieceSize = 65536;

class TPngDecoder {
public:
    explicit TPngDecoder(std::string_view AData) : FData(AData) {}
    ~TPngDecoder()
    {
        if (FInflating)
            inflateEnd(&FZ);
    }
    TPngDecoder(const TPngDecoder&) = delete;
    TPngDecoder& operator=(const TPngDecoder&) = delete;

    // Signature and chunk walk; Width and Height as the header gives them.
    bool ReadHeader(int& Width, int& Height);
    // After ReadHeader.
    bool Decode(const TPngPixelSink& Sink);

private:
    void WalkChunks();
    bool ReadInflated(unsigned char* Dst, std::size_t N);
    bool InflateToEnd();
    // One inflate step into the output set in FZ; false on an error of the stream.
    bool InflateStep();
    bool ReadRow(std::size_t RowLen);
    unsigned GetSample(const unsigned char* Row, std::uint64_t N) const;
    unsigned ScaleSample(unsigned V) const;
    void PixelRgb(const unsigned char* Row, std::uint64_t X, unsigned char* Out) const;
    void Put(const unsigned char* Rgb);
    void Flush();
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
    std::vector<std::string_view> FIdat; // the image-data chunks in file order, not copied
    std::size_t FIdatBytes = 0;
    std::size_t FNextIdat = 0;
    z_stream FZ {};
    bool FInflating = false;
    bool FStreamEnd = false;
    unsigned FBitsPerPixel = 0;
    std::vector<unsigned char> FRow;     // the last reconstructed row of the current pass
    std::vector<unsigned char> FFiltered; // filtered bytes as inflated
    std::string FOut;                     // pixels not yet handed to the sink
    const TPngPixelSink* FSink = nullptr;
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
            if (!body.empty()) {
                FIdat.push_back(body);
                FIdatBytes += body.size();
            }
        } else if (type == "IEND") {
            break;
        }
        offset += static_cast<std::size_t>(length) + 12;
    }
}

// Fills Dst with the next N inflated bytes; false when the stream ends before,
// its data runs out or is corrupt. The image-data chunks are one zlib stream.
bool TPngDecoder::ReadInflated(unsigned char* Dst, std::size_t N)
{
    FZ.next_out = Dst;
    FZ.avail_out = static_cast<uInt>(N);
    while (FZ.avail_out > 0) {
        if (FStreamEnd || !InflateStep())
            return false;
    }
    return true;
}

bool TPngDecoder::InflateStep()
{
    if (FZ.avail_in == 0 && FNextIdat < FIdat.size()) {
        std::string_view chunk = FIdat[FNextIdat++];
        FZ.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        FZ.avail_in = static_cast<uInt>(chunk.size());
    }
    const int rc = inflate(&FZ, Z_NO_FLUSH);
    if (rc == Z_STREAM_END)
        FStreamEnd = true;
    // Data, dictionary and memory errors; Z_BUF_ERROR: the stream is cut short.
    return rc == Z_STREAM_END || rc == Z_OK;
}

// Inflates what the rows did not need: every error in the stream fails the
// decode, even past the last row.
bool TPngDecoder::InflateToEnd()
{
    unsigned char discard[16384];
    while (!FStreamEnd) {
        FZ.next_out = discard;
        FZ.avail_out = sizeof discard;
        if (!InflateStep())
            return false;
    }
    return true;
}

// Reads the next row (filter type byte and RowLen bytes) and reconstructs it in
// place over the previous row in FRow, which is empty at the start of a pass.
// Byte j is overwritten after its old value served as b; the old values of the
// last d bytes, needed as c, wait in a ring. FRow grows with the first row's
// data, so a header claiming a huge width takes no memory the data does not fill.
bool TPngDecoder::ReadRow(std::size_t RowLen)
{
    unsigned char filter = 0;
    if (!ReadInflated(&filter, 1) || filter > 4)
        return false;
    const std::size_t d = std::max<std::size_t>(1, (FBitsPerPixel + 7) / 8);
    unsigned char ring[8] = {};
    for (std::size_t j = 0; j < RowLen;) {
        const std::size_t n = std::min(RowLen - j, FFiltered.size());
        if (!ReadInflated(FFiltered.data(), n))
            return false;
        if (FRow.size() < j + n)
            FRow.resize(std::min(RowLen, std::max(j + n, 2 * FRow.size()))); // new bytes are 0: no previous row
        unsigned char* r = FRow.data();
        const unsigned char* x = FFiltered.data();
        switch (filter) {
        case 0:
            std::memcpy(r + j, x, n);
            break;
        case 1:
            for (std::size_t k = 0, i = j; k < n; ++k, ++i)
                r[i] = static_cast<unsigned char>(x[k] + (i >= d ? r[i - d] : 0));
            break;
        case 2:
            for (std::size_t k = 0, i = j; k < n; ++k, ++i)
                r[i] = static_cast<unsigned char>(x[k] + r[i]);
            break;
        case 3:
            for (std::size_t k = 0, i = j; k < n; ++k, ++i) {
                const int a = i >= d ? r[i - d] : 0;
                r[i] = static_cast<unsigned char>(x[k] + (a + r[i]) / 2);
            }
            break;
        case 4:
            for (std::size_t k = 0, i = j; k < n; ++k, ++i) {
                const int a = i >= d ? r[i - d] : 0;
                const int b = r[i];
                const int c = i >= d ? ring[i % d] : 0;
                ring[i % d] = static_cast<unsigned char>(b);
                r[i] = static_cast<unsigned char>(x[k] + PaethPredictor(a, b, c));
            }
            break;
        }
        j += n;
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

void TPngDecoder::PixelRgb(const unsigned char* Row, std::uint64_t X, unsigned char* Out) const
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
    Out[0] = static_cast<unsigned char>(r);
    Out[1] = static_cast<unsigned char>(g);
    Out[2] = static_cast<unsigned char>(b);
}

void TPngDecoder::Put(const unsigned char* Rgb)
{
    FOut.append(reinterpret_cast<const char*>(Rgb), 3);
    if (FOut.size() + 3 > PieceSize)
        Flush();
}

void TPngDecoder::Flush()
{
    if (!FOut.empty())
        (*FSink)(FOut);
    FOut.clear();
}

bool TPngDecoder::ReadHeader(int& Width, int& Height)
{
    if (FData.size() < 33 || std::memcmp(FData.data(), PngSignature, 8) != 0)
        return false;
    WalkChunks();
    Width = FWidth;
    Height = FHeight;
    return FWidth > 0 && FHeight > 0;
}

bool TPngDecoder::Decode(const TPngPixelSink& Sink)
{
    if (FWidth <= 0 || FHeight <= 0 || FIdatBytes == 0)
        return false;
    if (static_cast<long long>(FWidth) * FHeight > PngMaxPixels)
        return false;
    const int channels = ChannelsOf(FColorType);
    if (channels == 0)
        return false;
    if (FDepth != 1 && FDepth != 2 && FDepth != 4 && FDepth != 8 && FDepth != 16)
        return false;
    FBitsPerPixel = static_cast<unsigned>(channels * FDepth);
    if (inflateInit(&FZ) != Z_OK)
        return false;
    FInflating = true;
    FSink = &Sink;
    FFiltered.resize(PieceSize);
    FOut.reserve(PieceSize);

    const std::uint64_t w = static_cast<std::uint64_t>(FWidth), h = static_cast<std::uint64_t>(FHeight);
    if (FInterlace == 0) {
        const std::size_t rowLen = static_cast<std::size_t>(RowBytes(w));
        for (std::uint64_t y = 0; y < h; ++y) {
            if (!ReadRow(rowLen))
                return false;
            unsigned char rgb[3];
            for (std::uint64_t x = 0; x < w; ++x) {
                PixelRgb(FRow.data(), x, rgb);
                Put(rgb);
            }
        }
        if (!InflateToEnd())
            return false;
        Flush();
        return true;
    }

    // Any other interlace method is read as Adam7. The passes together set every
    // pixel once, so the picture needs no clearing, and memory is taken only as
    // the passes fill it.
    const std::size_t total = static_cast<std::size_t>(w * h * 3);
    std::unique_ptr<unsigned char[]> picture(new unsigned char[total]);
    for (const auto& p : Adam7) {
        const std::uint64_t x0 = p[0], y0 = p[1], dx = p[2], dy = p[3];
        const std::uint64_t pw = (w - x0 + dx - 1) / dx, ph = (h - y0 + dy - 1) / dy;
        if (pw == 0 || ph == 0)
            continue;
        const std::size_t rowLen = static_cast<std::size_t>(RowBytes(pw));
        FRow.clear();
        for (std::uint64_t y = 0; y < ph; ++y) {
            if (!ReadRow(rowLen))
                return false;
            unsigned char* out = picture.get() + ((y0 + y * dy) * w + x0) * 3;
            for (std::uint64_t x = 0; x < pw; ++x, out += dx * 3)
                PixelRgb(FRow.data(), x, out);
        }
    }
    if (!InflateToEnd())
        return false;
    for (std::size_t at = 0; at < total; at += PieceSize)
        Sink(std::string_view(reinterpret_cast<const char*>(picture.get()) + at, std::min(PieceSize, total - at)));
    return true;
}

} // namespace

bool DecodePngTo(std::string_view Data, int& Width, int& Height, const TPngPixelSink& Sink)
{
    Width = 0;
    Height = 0;
    try {
        TPngDecoder decoder(Data);
        decoder.ReadHeader(Width, Height);
        return decoder.Decode(Sink);
    } catch (...) {
        // Allocation, or the sink: a picture that cannot be taken in is unusable.
        return false;
    }
}

bool DecodePng(std::string_view Data, int& Width, int& Height, TBytes& Pixels)
{
    Pixels.clear();
    const bool ok = DecodePngTo(Data, Width, Height, [&](std::string_view Rgb) { Pixels += Rgb; });
    if (!ok)
        Pixels.clear();
    return ok;
}

bool ReadPngSize(std::string_view Data, int& Width, int& Height)
{
    Width = 0;
    Height = 0;
    try {
        TPngDecoder decoder(Data);
        return decoder.ReadHeader(Width, Height);
    } catch (...) {
        return false;
    }
}
