#pragma once

// Numbers as text, independent of the locale.

#include <string>

// Value rounded to Decimals on its 17-digit decimal expansion, halves away from
// zero, with Separator before the decimals; no group separators, no exponent.
// A value that rounds to zero carries no sign.
std::u16string FormatDecimal(double Value, int Decimals, char16_t Separator);
// German notation as the user sees it: "1.234,50" ("." between groups of three).
std::u16string FormatGerman(double Value, int Decimals);
