#pragma once

// Small documents and pictures for the report tests, built in memory.

#include "model/GaebModel.h"
#include "pdf/GaebPdf.h"

#include <zlib.h>

#include <memory>
#include <string>
#include <string_view>

namespace reporttest {

// The time of writing every report test passes.
inline constexpr TDateTime ReportStamp {2026, 3, 5, 14, 30, 0};

inline void PutBE32(TBytes& Out, unsigned long V)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        Out += static_cast<char>((V >> shift) & 0xFF);
}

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
    TBytes raw;
    for (int y = 0; y < H; ++y) {
        raw += '\0'; // filter type None
        raw.append(static_cast<std::size_t>(W), static_cast<char>(Shade));
    }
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

inline TRichPara ImagePara(TBytes Data, float W = 0, float H = 0)
{
    TRichPara p;
    p.ImgKind = ikPng;
    p.ImgData = std::move(Data);
    p.ImgW = W;
    p.ImgH = H;
    return p;
}

inline TGaebItem* AddTo(TGaebDoc& D, TGaebItem* Parent, TGaebItemKind Kind)
{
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
    alt->Excluded = true;
    alt->PosLabel = u"Wahlposition (Gruppe 1)";
    TGaebItem* r2 = AddRange(*d, nullptr, u"02", u"Beton");
    AddPos(*d, r2, u"02.0010", u"Sauberkeitsschicht C8/10", 42, u"m2");
    TGaebItem* pauschal = AddTo(*d, r2, gkPosition);
    pauschal->OZ = u"02.0020";
    pauschal->Kurztext = u"Baustelleneinrichtung";
    pauschal->ME = u"psch";
    return d;
}

} // namespace reporttest
