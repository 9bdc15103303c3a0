#pragma once

// The one strict reader for every number a person types or imports: unit
// prices and quantities in the table, the VAT rate, price tables. A German
// reader means one thousand by "1.000"; a plain reader means one. Whatever
// cannot be read one way only is refused with a German sentence that says how
// to write it, never guessed.
//
// Accepted: 1.234,50  1234,50  1234  12,5 €  1234.50 (a single "." followed by
// one, two or more than three digits). Refused: a "." followed by exactly three
// digits and no "," (5.120: 5120 or 5,12?), misplaced digit groups, comma and
// point mixed (1,234.50), exponents, blanks or apostrophes between digits,
// more decimals than the field holds, a sign where the field takes none, and
// amounts beyond the integer digits a GAEB file holds.

#include <string>
#include <string_view>

enum TUserNumberKind {
    unPrice,    // unit price: 0 or more, three decimals, ten integer digits
    unQuantity, // quantity: may be negative, three decimals, ten integer digits
    unPercent,  // VAT rate: 0 or more, two decimals
};

// Value is set only on success; Why (UTF-8) only on refusal.
bool ParseStrictNumber(std::u16string_view Text, TUserNumberKind Kind, double& Value, std::string& Why);

// A cell without what a spreadsheet pads it with: characters up to U+0020 and
// the no-break space at both ends.
std::u16string_view TrimCell(std::u16string_view S);
// A typed text for a message (UTF-8): in quotes, cut with an ellipsis after 40
// characters, its line breaks and control characters shown as blanks.
std::string QuotedCell(std::u16string_view S);
