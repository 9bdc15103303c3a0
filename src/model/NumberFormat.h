#pragma once

// Numbers as the user sees them: "," as decimal and "." as group separator.
// Rounding works on the 17-digit decimal expansion of the double, halves away
// from zero, so 0.125 shows as 0,13 and 1.005 (stored as 1.00499...) as 1,00.

#include <string>

// Decimal digits of |V| rounded to Decimals places: integer part and fraction part.
// Negative is set when the rounded value is not zero and V is negative.
struct TDecimalText {
    std::string IntPart;
    std::string FracPart;
    bool Negative = false;
};
TDecimalText RoundDecimal(double V, int Decimals);

// "#,##0.00" (Decimals 2), "#,##0.000" (3): fixed decimals with digit groups.
std::u16string FormatGrouped(double V, int Decimals);
// "0.##": at most MaxDecimals, no groups, no trailing zeros.
std::u16string FormatShort(double V, int MaxDecimals);

// Decimal text of V: 12, -3.
std::u16string IntText(long long V);
// A count as the user reads it, grouped like amounts: 102.857.
std::u16string CountText(long long V);
