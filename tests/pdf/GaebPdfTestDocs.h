/*
 * Builds, in memory, the documents and PNG pictures that the report tests feed to the PDF writer.
 * The PNG builders write the signature, then IHDR, IDAT and IEND chunks through PutChunk, with the
 * rows filtered and then compressed by zlib. The document builders go through AddTo, which
 * attaches items under a parent or at the top level, and SampleTender combines them into a tender
 * of mixed item kinds. Every item pointer they return is owned by the document and lives as long
 * as it does.
 */
#pragma once

// Small documents and pictures for the report tests, built in memory.

#include "model/GaebModel.h"
#include "pdf/GaebPdf.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace reporttest {

// The time of writing every report test passes.
inline constexpr TDateTime ReportStamp {2026, 3, 5, 14, 30, 0};

// Appends V as four bytes, most significant first, the byte order PNG uses for lengths, sizes and
// checksums. Bits above 32 are dropped.
inline void PutBE32(TBytes& Out, unsigned long V)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        Out += static_cast<char>((V >> shift) & 0xFF);
}

// Writes one PNG chunk: the data length, then the type and data, then the CRC-32 of type and data
// together. The length is not covered by the checksum, so type and data are joined first and
// checksummed in one call.
inline void PutChunk(TBytes& Out, std::string_view Type, const TBytes& Data)
{
    PutBE32(Out, Data.size());
    TBytes body = std::string(Type) + Data;
    Out += body;
    PutBE32(Out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

// A gray PNG of W x H pixels; Shade makes pictures of equal size differ.
inline TBytes MakeGrayPng(int W, int H, int Shade = 128)
{
    // Each scanline is a filter-type byte followed by W one-byte gray samples, so the raw stream
    // is H * (W + 1) bytes; 40 x 30 gives 1230 bytes.
    TBytes raw;
    for (int y = 0; y < H; ++y) {
        raw += '\0'; // filter type None
        raw.append(static_cast<std::size_t>(W), static_cast<char>(Shade));
    }
    // compress needs a buffer of at least compressBound bytes and reports the written length back
    // in len. z is then shrunk to that length.
    uLongf len = compressBound(static_cast<uLong>(raw.size()));
    TBytes z(len, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(raw.data()),
        static_cast<uLong>(raw.size()));
    z.resize(len);
    TBytes png = "\x89PNG\r\n\x1a\n";
    TBytes ihdr;
    PutBE32(ihdr, static_cast<unsigned long>(W));
    PutBE32(ihdr, static_cast<unsigned long>(H));
    ihdr += std::string("\x08\x00\x00\x00\x00", 5); // 8-bit gray, no interlace
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", "");
    return png;
}

// A PNG of any colour type, bit depth and interlace mode whose sample c of
// pixel (x, y) is Sample(x, y, c), cut to the depth; without Sample every
// sample is 0. Row r of the file (counted over all passes) uses filter
// (r + 4) % 5: five rows exercise every filter, the first one Paeth.
inline TBytes MakePng(int ColorType, int Depth, int W, int H, bool Interlaced,
    const std::function<unsigned(int X, int Y, int C)>& Sample = nullptr)
{
    // Samples per pixel by PNG colour type: 2 is RGB, 4 is gray with alpha, 6 is RGB with alpha,
    // and any other type has one sample.
    const int channels = ColorType == 2 ? 3 : ColorType == 4 ? 2 : ColorType == 6 ? 4 : 1;
    const std::size_t bpp = static_cast<std::size_t>(channels * Depth);
    // d is the byte distance to the pixel on the left, which the filters need. With fewer than 8
    // bits per pixel it is 1, as PNG requires: 1-bit gray gives bpp 1 and d 1, while 16-bit RGBA
    // gives d 8.
    const std::size_t d = std::max<std::size_t>(1, bpp / 8);
    // Cuts each sample to Depth bits, so depth 2 keeps values 0 to 3.
    const unsigned mask = Depth == 16 ? 0xFFFF : (1u << Depth) - 1;
    // Each Adam7 pass is {x start, y start, x step, y step}. The non-interlaced image is a single
    // pass starting at 0 with step 1.
    static const int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const int whole[1][4] = {{0, 0, 1, 1}};
    TBytes filtered;
    int rowNo = 0;
    for (const auto& p : Interlaced ? std::span<const int[4]>(adam7) : std::span<const int[4]>(whole)) {
        // Computes the pixels per row and the rows in the pass, rounded up. For W = 5, the second
        // pass (start 4, step 8) has (5 - 4 + 7) / 8 = 1 column. A pass that hits no pixel has no
        // rows in the stream, so it is skipped.
        const int pw = (W - p[0] + p[2] - 1) / p[2], ph = (H - p[1] + p[3] - 1) / p[3];
        if (pw <= 0 || ph <= 0)
            continue;
        const std::size_t rowLen = (static_cast<std::size_t>(pw) * bpp + 7) / 8;
        // prev starts as zeros for each pass, because on a pass's first row the filters see the
        // row above as zero.
        std::vector<unsigned char> prev(rowLen, 0), raw(rowLen);
        for (int r = 0; r < ph; ++r) {
            // raw must be cleared because sub-byte samples are ORed into place.
            std::fill(raw.begin(), raw.end(), 0);
            if (Sample)
                for (int i = 0; i < pw; ++i)
                    for (int c = 0; c < channels; ++c) {
                        const unsigned v = Sample(p[0] + i * p[2], p[1] + r * p[3], c) & mask;
                        // bit is the sample's offset within the row. Below depth 8, the sample is
                        // shifted to its bits counted from the byte's high end: depth 2 at bit 2
                        // shifts by 4.
                        const std::size_t bit = (static_cast<std::size_t>(i) * channels + c) * Depth;
                        if (Depth == 16) {
                            raw[bit / 8] = static_cast<unsigned char>(v >> 8);
                            raw[bit / 8 + 1] = static_cast<unsigned char>(v);
                        } else {
                            raw[bit / 8] |= static_cast<unsigned char>(v << (8 - bit % 8 - Depth));
                        }
                    }
            const int f = (rowNo++ + 4) % 5;
            filtered += static_cast<char>(f);
            for (std::size_t j = 0; j < rowLen; ++j) {
                // a, b and c are the unfiltered bytes to the left, above and above-left. They are
                // taken from raw and prev rather than from the filtered output, because a decoder
                // rebuilds exactly those.
                const int a = j >= d ? raw[j - d] : 0, b = prev[j], c = j >= d ? prev[j - d] : 0;
                int pred = 0;
                if (f == 1)
                    pred = a;
                else if (f == 2)
                    pred = b;
                else if (f == 3)
                    pred = (a + b) / 2;
                else if (f == 4) {
                    // The Paeth predictor picks whichever of a, b and c is nearest to a + b - c,
                    // preferring a and then b on ties.
                    const int q = a + b - c, pa = std::abs(q - a), pb = std::abs(q - b), pc = std::abs(q - c);
                    pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                }
                // The difference wraps modulo 256 through the char conversion, which is how PNG
                // stores filtered bytes.
                filtered += static_cast<char>(raw[j] - pred);
            }
            // After the swap, prev holds the row just finished and raw the old one, which the next
            // row clears.
            prev.swap(raw);
        }
    }
    uLongf len = compressBound(static_cast<uLong>(filtered.size()));
    TBytes z(len, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(filtered.data()),
        static_cast<uLong>(filtered.size()));
    z.resize(len);
    TBytes png = "\x89PNG\r\n\x1a\n";
    TBytes ihdr;
    PutBE32(ihdr, static_cast<unsigned long>(W));
    PutBE32(ihdr, static_cast<unsigned long>(H));
    ihdr += static_cast<char>(Depth);
    ihdr += static_cast<char>(ColorType);
    // The compression method and filter method bytes, both 0, sit between the colour type and the
    // interlace flag.
    ihdr += std::string("\0\0", 2);
    ihdr += static_cast<char>(Interlaced ? 1 : 0);
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", "");
    return png;
}

inline TRichPara ImagePara(TBytes Data, float W = 0, float H = 0)
{
    // Always tags the data as PNG. A width and height of 0 are passed on as given.
    return TRichPara::Picture(ikPng, std::move(Data), W, H);
}

inline TGaebItem* AddTo(TGaebDoc& D, TGaebItem* Parent, TGaebItemKind Kind)
{
    // With a parent, the item becomes its child; otherwise it is appended to the document's top
    // level, which owns it.
    if (Parent)
        return Parent->AddChild(Kind);
    D.Items.push_back(std::make_unique<TGaebItem>(Kind));
    return D.Items.back().get();
}

inline TGaebItem* AddRange(TGaebDoc& D, TGaebItem* Parent, std::u16string OZ, std::u16string Title)
{
    TGaebItem* r = AddTo(D, Parent, gkBereich);
    r->OZ = std::move(OZ);
    r->Kurztext = std::move(Title);
    return r;
}

inline TGaebItem* AddPos(TGaebDoc& D, TGaebItem* Parent, std::u16string OZ, std::u16string Kurz, double Menge,
    std::u16string ME)
{
    TGaebItem* p = AddTo(D, Parent, gkPosition);
    p->OZ = std::move(OZ);
    p->Kurztext = std::move(Kurz);
    p->Menge = Menge;
    // HasMenge marks the quantity as present. A position built without AddPos has no quantity,
    // like the lump-sum one below.
    p->HasMenge = true;
    p->ME = std::move(ME);
    return p;
}

// The texts of a line's segments, joined.
inline std::u16string LineText(const TLL& L)
{
    std::u16string s;
    for (const TSeg& g : L.Segs)
        s += g.Text;
    return s;
}

// An unpriced tender: preliminary remarks, a range with a sub-range, positions
// with long texts, an excluded position, a remark and a position without quantity.
inline std::unique_ptr<TGaebDoc> SampleTender()
{
    // The items in order are: range 01 with sub-range 01.01 (two positions and a remark) and 01.02
    // (a position and an excluded alternative), then range 02 with a position that has a quantity
    // and a lump-sum one. No position gets a unit price.
    auto d = std::make_unique<TGaebDoc>();
    d->SourceFormat = u"GAEB 2000";
    d->DP = u"83";
    d->PrjName = u"P-17";
    d->PrjBez = u"Neubau Kindergarten Sonnenhof";
    d->LVName = u"LV 3";
    d->LVBez = u"Rohbauarbeiten";
    d->LVDatum = u"01.03.2026";
    d->Waehrung = u"EUR";
    d->VergNr = u"V-2026-041";
    d->AGAdresse = {u"Gemeinde Talheim", u"Hauptstra\u00DFe 1", u"74388 Talheim"};
    d->ProgSystem = u"Tendix 4.2";
    d->Vorbemerkungen = PlainTextToParas(u"Alle Preise sind Festpreise.\nDie Baustelle ist frei zug\u00E4nglich.");
    TGaebItem* r1 = AddRange(*d, nullptr, u"01", u"Erdarbeiten");
    TGaebItem* r11 = AddRange(*d, r1, u"01.01", u"Aushub");
    TGaebItem* p = AddPos(*d, r11, u"01.01.0010", u"Oberboden abtragen", 120.5, u"m2");
    p->Langtext = PlainTextToParas(u"Oberboden abtragen\nOberboden 30 cm abtragen und seitlich lagern.");
    AddPos(*d, r11, u"01.01.0020", u"Baugrube ausheben", 340, u"m3");
    TGaebItem* h = AddTo(*d, r11, gkHinweis);
    h->Kurztext = u"Hinweis zum Aushub";
    TGaebItem* r12 = AddRange(*d, r1, u"01.02", u"Verf\u00FCllung");
    AddPos(*d, r12, u"01.02.0010", u"Arbeitsraum verf\u00FCllen", 85.25, u"m3");
    TGaebItem* alt = AddPos(*d, r12, u"01.02.0020", u"Verf\u00FCllung mit Recyclingmaterial", 85.25, u"m3");
    // The excluded position carries a label, which the report prints in its place.
    alt->Excluded = true;
    alt->PosLabel = u"Wahlposition (Gruppe 1)";
    TGaebItem* r2 = AddRange(*d, nullptr, u"02", u"Beton");
    AddPos(*d, r2, u"02.0010", u"Sauberkeitsschicht C8/10", 42, u"m2");
    // Built without AddPos, so HasMenge stays false and only the unit is set.
    TGaebItem* pauschal = AddTo(*d, r2, gkPosition);
    pauschal->OZ = u"02.0020";
    pauschal->Kurztext = u"Baustelleneinrichtung";
    pauschal->ME = u"psch";
    return d;
}

} // namespace reporttest
