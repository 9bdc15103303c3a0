/*
 * Checks a number typed by the user, or taken from a spreadsheet cell, against strict German
 * notation. It yields either the value or a German message that says what is wrong and how to
 * write the number. One kWords row per kind holds the message words and the limits.
 * ParseStrictNumber trims the cell, drops a euro sign or code, checks the sign and the characters,
 * and splits the integer and fraction parts at the comma or a lone dot. It then checks the
 * thousands dots and the limits, and converts a dot-decimal copy with std::from_chars.
 */
#include "model/UserNumber.h"

#include "read/GaebCodepage.h"
#include "read/P2Node.h"

#include <algorithm>
#include <charconv>

namespace {

// The words of a refusal and the limits of one kind of number.
struct TNumberWords {
    const char* The;           // "Der Preis"
    const char* In;            // "Im Preis"
    // Closing sentence of most messages, with an example of correct notation.
    const char* HowTo;
    const char* TooManyDecimals;
    const char* Negative;      // nullptr: a leading "-" is taken
    const char* TooBig;
    std::size_t MaxDecimals;
    // The most integer digits allowed, counted from the first nonzero digit, so leading zeros are
    // not counted.
    std::size_t MaxIntDigits;
};

// GAEB DA XML holds a unit price and a quantity in 13 digits with 3 decimals;
// GAEB 2000 takes no more.
const TNumberWords kWords[] = {
    {"Der Preis", "Im Preis", "Schreiben Sie den Preis z. B. als 1234,50 oder 1.234,50 (oder 1234.50).",
     "hat mehr als drei Nachkommastellen; GAEB-Einheitspreise haben höchstens drei.",
     "ist negativ; ein Einheitspreis ist 0 oder größer.",
     "ist zu groß; ein Einheitspreis hat in GAEB höchstens 10 Stellen vor dem Komma.", 3, 10},
    {"Die Menge", "In der Menge", "Schreiben Sie die Menge z. B. als 1234,5 oder 1.234,500 (oder 1234.5).",
     "hat mehr als drei Nachkommastellen; GAEB-Mengen haben höchstens drei.", nullptr,
     "ist zu groß; eine Menge hat in GAEB höchstens 10 Stellen vor dem Komma.", 3, 10},
    {"Der Steuersatz", "Im Steuersatz", "Schreiben Sie den Steuersatz z. B. als 19 oder 7,5.",
     "hat mehr als zwei Nachkommastellen.", "ist negativ; der Steuersatz ist 0 oder größer.",
     "ist zu groß; der Steuersatz liegt unter 100 %.", 2, 2},
};

bool IsDigit(char16_t C)
{
    return C >= u'0' && C <= u'9';
}

bool OnlyDigits(std::u16string_view S)
{
    return std::all_of(S.begin(), S.end(), IsDigit);
}

// Whether Int is a German integer part with digit groups: 1 to 3 digits, then groups ".ddd".
bool ValidGroups(std::u16string_view Int)
{
    // Text without a dot fails, because find returns npos, which is greater than 3. The first
    // group is whatever comes before the first dot and must be 1 to 3 digits.
    const std::size_t first = Int.find(u'.');
    if (first == 0 || first > 3 || !OnlyDigits(Int.substr(0, first)))
        return false;
    std::size_t pos = first;
    while (pos < Int.size()) {
        // Each later group must be a dot and exactly three digits: 1.234.567 passes, while
        // 1.23.456 and 1.2345 fail.
        if (Int[pos] != u'.' || pos + 4 > Int.size() || !OnlyDigits(Int.substr(pos + 1, 3)))
            return false;
        pos += 4;
    }
    return true;
}

std::u16string WithoutDots(std::u16string_view S)
{
    std::u16string out;
    for (char16_t c : S)
        if (c != u'.')
            out += c;
    return out;
}

bool Refuse(std::string& Why, std::string Text)
{
    Why = std::move(Text);
    return false;
}

} // namespace

std::u16string_view TrimCell(std::u16string_view S)
{
    // The no-break space counts as blank here too, along with everything up to the space.
    while (!S.empty() && (S.front() <= u' ' || S.front() == u'\u00A0'))
        S.remove_prefix(1);
    while (!S.empty() && (S.back() <= u' ' || S.back() == u'\u00A0'))
        S.remove_suffix(1);
    return S;
}

std::string QuotedCell(std::u16string_view S)
{
    // Cut here, so that a message line stays readable.
    constexpr std::size_t maxShown = 40;
    // Control characters become spaces so that the quoted text stays on one line.
    std::u16string t(S.substr(0, maxShown));
    for (char16_t& c : t)
        if (c < u' ' || c == 0x7F)
            c = u' ';
    if (S.size() > maxShown)
        t += u'\u2026';
    return "\"" + U16ToUtf8(t) + "\"";
}

bool ParseStrictNumber(std::u16string_view Text, TUserNumberKind Kind, double& Value, std::string& Why)
{
    // Kind is used directly as an index into kWords, so it must select one of its three rows.
    const TNumberWords& w = kWords[Kind];
    const std::string the = w.The;
    const std::string howTo = w.HowTo;
    std::u16string_view t = TrimCell(Text);
    // The message quotes the trimmed text as typed, before any currency unit is removed.
    const std::string shown = QuotedCell(t);
    // A currency sign or code behind (or before) the amount is the spreadsheet's cell format.
    for (std::u16string_view unit : {std::u16string_view(u"\u20AC"), std::u16string_view(u"EUR")}) {
        // Each unit is removed at most once, from the end or else from the front, so "12,50 €" and
        // "EUR 12,50" both pass. A cell that holds only the unit is not longer than the unit, so
        // it stays and is later refused as no number.
        if (t.size() > unit.size() && SameTextAscii(t.substr(t.size() - unit.size()), unit))
            t = TrimCell(t.substr(0, t.size() - unit.size()));
        else if (t.size() > unit.size() && SameTextAscii(t.substr(0, unit.size()), unit))
            t = TrimCell(t.substr(unit.size()));
    }
    if (t.empty())
        return Refuse(Why, the + " " + shown + " enthält keine Zahl. " + howTo);
    bool negative = false;
    // When w.Negative is set, the kind refuses a minus with its own message; the quantity row has
    // nullptr there and so accepts one.
    if (t.front() == u'-') {
        if (w.Negative)
            return Refuse(Why, the + " " + shown + " " + w.Negative);
        negative = true;
        t.remove_prefix(1);
    }
    // A plus sign is refused, also when it follows a minus.
    if (!t.empty() && t.front() == u'+')
        return Refuse(Why, the + " " + shown + " hat ein Vorzeichen. " + howTo);
    bool hasDigit = false;
    for (char16_t c : t) {
        if (IsDigit(c)) {
            hasDigit = true;
        } else if ((c == u'e' || c == u'E') && hasDigit) {
            return Refuse(Why, the + " " + shown + " ist mit Exponent geschrieben; schreiben Sie ihn aus. " + howTo);
        } else if (c == u' ' || c == u'\u00A0' || c == u'\'' || c == u'\u202F') {
            return Refuse(Why, the + " " + shown + " hat Leerzeichen oder Apostrophe zwischen den Ziffern. " + howTo);
        } else if (c != u'.' && c != u',') {
            return Refuse(Why, the + " " + shown + " ist keine Zahl. " + howTo);
        }
    }
    if (!hasDigit)
        return Refuse(Why, the + " " + shown + " ist keine Zahl. " + howTo);

    const auto commas = std::count(t.begin(), t.end(), u',');
    const auto dots = std::count(t.begin(), t.end(), u'.');
    std::u16string_view intPart = t, frac;
    if (commas > 1)
        return Refuse(Why, the + " " + shown + " hat mehr als ein Komma. " + howTo);
    // With one comma, the comma is the decimal separator and any dots must be thousands dots
    // before it.
    if (commas == 1) {
        const std::size_t comma = t.find(u',');
        intPart = t.substr(0, comma);
        frac = t.substr(comma + 1);
        if (frac.find(u'.') != std::u16string_view::npos)
            return Refuse(Why, the + " " + shown + " mischt Komma und Punkt (Punkt hinter dem Komma). " + howTo);
        if (dots > 0 && !ValidGroups(intPart))
            return Refuse(Why, std::string(w.In) + " " + shown +
                                   " stehen die Tausenderpunkte an falscher Stelle (richtig: 1.234.567,50). " + howTo);
    } else if (dots == 1) {
        // A lone dot with no comma is read as a decimal point, as in 1234.50, unless exactly three
        // digits follow it.
        const std::size_t dot = t.find(u'.');
        intPart = t.substr(0, dot);
        frac = t.substr(dot + 1);
        // 1.500 could mean 1500 or 1,5, so it is refused and both readings are offered: the
        // fraction 500 loses its trailing zeros to give 1,5.
        if (frac.size() == 3 && OnlyDigits(frac) && OnlyDigits(intPart)) {
            std::u16string decimal(frac);
            while (!decimal.empty() && decimal.back() == u'0')
                decimal.pop_back();
            const std::string sign = negative ? "-" : "";
            const std::string asInteger = sign + U16ToUtf8(intPart) + U16ToUtf8(frac);
            const std::string asDecimal = sign + U16ToUtf8(intPart) + (decimal.empty() ? "" : "," + U16ToUtf8(decimal));
            return Refuse(Why, the + " " + shown + " ist nicht eindeutig: " + asInteger + " oder " + asDecimal +
                                   "? Schreiben Sie " + asInteger + " oder " + asDecimal + ".");
        }
    } else if (dots > 1) {
        // Two or more dots with no comma can only be thousands dots, so the whole text must be
        // grouped, as in 1.234.567.
        if (!ValidGroups(t))
            return Refuse(Why, std::string(w.In) + " " + shown +
                                   " stehen die Punkte an falscher Stelle (richtig: 1.234.567 oder 1.234.567,50). " + howTo);
    }
    const std::u16string digits = WithoutDots(intPart);
    // Catches ,50 and -,5, which have no integer digit.
    if (digits.empty() || !OnlyDigits(digits))
        return Refuse(Why, std::string(w.In) + " " + shown + " fehlt die Ziffer vor dem Komma. " + howTo);
    // A separator with nothing after it, as in "12," or "12.", is refused.
    if ((commas == 1 || dots == 1) && frac.empty())
        return Refuse(Why, std::string(w.In) + " " + shown + " fehlen die Ziffern nach dem Komma. " + howTo);
    if (!frac.empty() && !OnlyDigits(frac))
        return Refuse(Why, the + " " + shown + " ist keine Zahl. " + howTo);
    if (frac.size() > w.MaxDecimals)
        return Refuse(Why, the + " " + shown + " " + w.TooManyDecimals);
    // Leading zeros do not count toward the limit, so 00012 counts as two digits, and an all-zero
    // part passes.
    const std::size_t significant = digits.find_first_not_of(u'0');
    if (significant != std::u16string::npos && digits.size() - significant > w.MaxIntDigits)
        return Refuse(Why, the + " " + shown + " " + w.TooBig);

    // The thousands dots are gone and the fraction is joined with a '.', which is the only
    // separator std::from_chars accepts, so 1.234,50 is read as 1234.50.
    const std::string plain = U16ToUtf8(digits) + (frac.empty() ? "" : "." + U16ToUtf8(frac));
    double v = 0;
    auto [ptr, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (ec != std::errc() || ptr != plain.data() + plain.size())
        return Refuse(Why, the + " " + shown + " ist keine Zahl. " + howTo);
    // The minus is applied only to a nonzero value, so -0 gives 0 rather than -0.0.
    Value = negative && v != 0 ? -v : v;
    return true;
}
