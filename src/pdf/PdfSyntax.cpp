#include "pdf/PdfSyntax.h"

#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "read/GaebCodepage.h"

#include <zlib.h>

#include <charconv>
#include <cmath>

std::string FormatPdfNumber(float V)
{
    const double d = V;
    if (!std::isfinite(d))
        return "0"; // a PDF number has no form for these
    // "0.###": at most three decimals, trailing zeros dropped.
    TDecimalText t = RoundDecimal(d, 3);
    while (!t.FracPart.empty() && t.FracPart.back() == '0')
        t.FracPart.pop_back();
    std::string out = t.Negative ? "-" + t.IntPart : t.IntPart;
    if (!t.FracPart.empty())
        out += "." + t.FracPart;
    return out;
}

std::string EscapePdfText(std::u16string_view S)
{
    std::string out;
    out.reserve(S.size() + 8);
    for (char ch : StringToCp1252(S)) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x7F) {
            out += '\\';
            out += static_cast<char>('0' + (b >> 6));
            out += static_cast<char>('0' + ((b >> 3) & 7));
            out += static_cast<char>('0' + (b & 7));
        } else if (b == '(' || b == ')' || b == '\\') {
            out += '\\';
            out += ch;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string PdfTextString(std::u16string_view S)
{
    bool sameInBoth = true;
    for (char16_t c : S)
        if (c >= 0x7F && (c <= 0xA0 || c == 0xAD || c > 0xFF))
            sameInBoth = false;
    if (sameInBoth)
        return "(" + EscapePdfText(S) + ")";
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    out.reserve(5 + S.size() * 4 + 1);
    for (char16_t c : S)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(c >> shift) & 0xF];
    out += '>';
    return out;
}

TBytes ZlibCompress(std::string_view Data)
{
    uLongf size = compressBound(static_cast<uLong>(Data.size()));
    TBytes out(size, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Data.data()),
        static_cast<uLong>(Data.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw EGaebError("Daten konnten nicht komprimiert werden (zlib-Fehler " + IntToStr(rc) + ").");
    out.resize(size);
    return out;
}

std::string IntToStr(long long V)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, V);
    return std::string(buf, res.ptr);
}
