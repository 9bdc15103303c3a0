/*
 * Turns doubles into text with a comma for decimals and dots between digit groups. RoundDecimal
 * does the shared work: it takes the 17-digit scientific expansion from std::to_chars, places the
 * decimal point by the exponent, rounds half away from zero on the digit string and splits it into
 * integer and fraction digits. FormatGrouped adds groups and fixed decimals to that, FormatShort
 * drops trailing zeros, and CountText is FormatGrouped with no decimals.
 */
#include "model/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

TDecimalText RoundDecimal(double V, int Decimals)
{
    // Non-finite values come out as 0 with Decimals zeros and no sign.
    if (!std::isfinite(V))
        return TDecimalText{std::string(1, '0'), std::string(static_cast<std::size_t>(Decimals), '0'), false};
    TDecimalText t;
    bool negative = std::signbit(V);
    double a = std::fabs(V);
    // 17 significant digits in scientific form: d.dddddddddddddddde[+-]xx
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 16);
    std::string s(buf, res.ptr);
    std::size_t ePos = s.find('e');
    int exp = std::atoi(s.c_str() + ePos + 1);
    std::string digits;
    for (std::size_t i = 0; i < ePos; ++i)
        if (s[i] != '.')
            digits += s[i];
    // digits[0] has weight 10^exp. Place the decimal point: the number is
    // 0.digits * 10^(exp+1); pad so that the integer part has at least one digit.
    int intLen = exp + 1;
    if (intLen <= 0) {
        digits.insert(0, static_cast<std::size_t>(1 - intLen), '0');
        intLen = 1;
    }
    std::size_t keep = static_cast<std::size_t>(intLen + Decimals);
    // Pads to one digit past keep, so digits[keep] below always exists, as when a whole number is
    // asked for with three decimals.
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');
    bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            // Every digit was 9 and became 0. For 9.996 at two decimals, 999 turns into 000 and
            // then into 1000, which reads as 10,00.
            if (i == 0) {
                digits.insert(0, 1, '1');
                ++intLen;
            }
        }
    }
    t.IntPart = digits.substr(0, static_cast<std::size_t>(intLen));
    t.FracPart = digits.substr(static_cast<std::size_t>(intLen));
    // Removes the zeros added by padding, but an all-zero integer part stays a single 0.
    std::size_t nz = t.IntPart.find_first_not_of('0');
    t.IntPart = nz == std::string::npos ? "0" : t.IntPart.substr(nz);
    // A value that rounds to zero, such as -0.001 at two decimals, gets no minus.
    bool zero = t.IntPart == "0" && t.FracPart.find_first_not_of('0') == std::string::npos;
    t.Negative = negative && !zero;
    return t;
}

std::u16string FormatGrouped(double V, int Decimals)
{
    TDecimalText t = RoundDecimal(V, Decimals);
    std::u16string out;
    if (t.Negative)
        out += u'-';
    const std::size_t n = t.IntPart.size();
    for (std::size_t i = 0; i < n; ++i) {
        // (n - i) is the number of digits still to come, so a dot goes before each full group of
        // three counted from the right.
        if (i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += static_cast<char16_t>(t.IntPart[i]);
    }
    if (Decimals > 0) {
        out += u',';
        for (char c : t.FracPart)
            out += static_cast<char16_t>(c);
    }
    return out;
}

std::u16string FormatShort(double V, int MaxDecimals)
{
    TDecimalText t = RoundDecimal(V, MaxDecimals);
    // Trailing zeros are removed after rounding, so 2.50 with MaxDecimals 3 shows as 2,5 and 3.0
    // as 3 with no comma.
    while (!t.FracPart.empty() && t.FracPart.back() == '0')
        t.FracPart.pop_back();
    std::u16string out;
    if (t.Negative)
        out += u'-';
    for (char c : t.IntPart)
        out += static_cast<char16_t>(c);
    if (!t.FracPart.empty()) {
        out += u',';
        for (char c : t.FracPart)
            out += static_cast<char16_t>(c);
    }
    return out;
}

std::u16string IntText(long long V)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, V);
    return std::u16string(buf, r.ptr);
}

std::u16string CountText(long long V)
{
    return FormatGrouped(static_cast<double>(V), 0);
}
