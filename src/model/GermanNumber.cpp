/*
 * Formats a double as decimal text without any locale. FormatDecimal takes the 17 significant
 * digits that std::to_chars gives in scientific form and moves the decimal point by the exponent.
 * It then rounds that digit string by hand, halves away from zero, and joins the integer and
 * fraction digits with the chosen separator. FormatGerman calls it with a comma and puts a dot
 * before each group of three integer digits, leaving the sign and the fraction as they are.
 */
#include "model/GermanNumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

std::u16string FormatDecimal(double Value, int Decimals, char16_t Separator)
{
    if (!std::isfinite(Value))
        Value = 0;
    // The sign comes from the sign bit, so -0.0 counts as negative here; the minus is only written
    // if a nonzero digit survives rounding, so -0.001 at two decimals shows as 0,00.
    const bool negative = std::signbit(Value);

    // d.dddddddddddddddde+XX: the 17 significant digits of the value.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific, 16);
    std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    std::size_t e = sci.find('e');
    int exp10 = 0;
    std::string_view expText = sci.substr(e + 1);
    if (!expText.empty() && expText[0] == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exp10);
    std::string digits;
    digits.reserve(48);
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];

    // The decimal point lies after intLen digits; pad with zeros so it lies inside.
    int intLen = exp10 + 1;
    // Example: 0.00123 has exponent -3, so intLen is -2 and three zeros are put in front, giving
    // 000123… with one integer digit.
    if (intLen <= 0) {
        digits.insert(0, static_cast<std::size_t>(1 - intLen), '0');
        intLen = 1;
    }
    const std::size_t keep = static_cast<std::size_t>(intLen + Decimals);
    if (digits.size() < keep)
        digits.append(keep - digits.size(), '0');
    // Only the first dropped digit decides. For 0.125 at two decimals the digits are 0125…, keep
    // is 3 and digits[3] is '5', so the result is 0,13.
    const bool roundUp = digits.size() > keep && digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        std::size_t i = keep;
        for (;;) {
            // The carry ran out of every digit, as when 9.996 at two decimals turns 999 into 000,
            // so a leading 1 and one more integer digit are added.
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                ++intLen;
                break;
            }
            --i;
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
        }
    }
    // Removes leading zeros from the integer part but keeps its last digit, so 0.5 still starts
    // with 0.
    std::size_t lead = 0;
    while (lead + 1 < static_cast<std::size_t>(intLen) && digits[lead] == '0')
        ++lead;

    std::u16string out;
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        out += u'-';
    for (std::size_t i = lead; i < static_cast<std::size_t>(intLen); ++i)
        out += static_cast<char16_t>(digits[i]);
    if (Decimals > 0) {
        out += Separator;
        for (std::size_t i = static_cast<std::size_t>(intLen); i < digits.size(); ++i)
            out += static_cast<char16_t>(digits[i]);
    }
    return out;
}

std::u16string FormatGerman(double Value, int Decimals)
{
    std::u16string plain = FormatDecimal(Value, Decimals, u',');
    std::size_t begin = (!plain.empty() && plain[0] == u'-') ? 1 : 0;
    std::size_t end = plain.find(u',');
    if (end == std::u16string::npos)
        end = plain.size();
    std::u16string out(plain, 0, begin);
    for (std::size_t i = begin; i < end; ++i) {
        // (end - i) is the number of integer digits still to come, so for 1234567 the dots go
        // before the 2 and the 5, giving 1.234.567.
        if (i > begin && (end - i) % 3 == 0)
            out += u'.';
        out += plain[i];
    }
    out.append(plain, end);
    return out;
}
