#include "pdf/PdfSyntax.h"

#include "model/GaebError.h"
#include "read/GaebCodepage.h"

#include <zlib.h>

#include <charconv>
#include <cmath>

std::string FormatPdfNumber(float V)
{
    const double d = V;
    if (!std::isfinite(d))
        return "0"; // a PDF number has no form for these
    // The exact decimal expansion of a float ends well within 40 places, so the
    // rounding below sees the true value, ties included.
    char buf[128];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::fixed, 40);
    std::string digits(buf, res.ptr);
    std::size_t point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string frac = digits.substr(point + 1, 3);
    bool roundUp = digits[point + 4] >= '5';
    std::string n = intPart + frac; // the value times 1000
    if (roundUp) {
        std::size_t i = n.size();
        while (i > 0) {
            --i;
            if (n[i] == '9') {
                n[i] = '0';
            } else {
                ++n[i];
                break;
            }
            if (i == 0)
                n.insert(n.begin(), '1');
        }
    }
    std::string whole = n.substr(0, n.size() - 3);
    std::string decimals = n.substr(n.size() - 3);
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    std::size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? "0" : whole.substr(firstDigit);
    std::string out = decimals.empty() ? whole : whole + "." + decimals;
    if (d < 0 && out != "0")
        out.insert(out.begin(), '-');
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
