/*
 * Makes text from a file fit for the terminal and measures it. SafeText filters code unit by code
 * unit, and SafeUtf8 wraps it with a round trip through UTF-16. DisplayWidth counts code points by
 * skipping low surrogates, and FitWidth uses that count to cut a text to a width. TerminalColumns
 * asks the terminal on standard output for its width.
 */
#include "TerminalText.h"

#include "read/GaebCodepage.h"

#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

bool IsControl(char16_t C)
{
    // Besides C0, DEL and C1, this covers U+202A to U+202E and U+2066 to U+2069, the bidirectional
    // embedding, override and isolate marks. TAB and CR fall in the C0 range as well.
    return C < 0x20 || C == 0x7F || (C >= 0x80 && C <= 0x9F) || (C >= 0x202A && C <= 0x202E) ||
           (C >= 0x2066 && C <= 0x2069);
}

bool IsLowSurrogate(char16_t C)
{
    return C >= 0xDC00 && C <= 0xDFFF;
}

} // namespace

std::u16string SafeText(std::u16string_view S, bool KeepLineBreaks)
{
    std::u16string out;
    out.reserve(S.size());
    for (char16_t c : S) {
        // LF is kept only with KeepLineBreaks. TAB is a control character, so it reaches the
        // second branch and becomes a blank. CR and every other control become U+FFFD.
        if (!IsControl(c) || (KeepLineBreaks && c == u'\n'))
            out += c;
        else if (c == u'\t')
            out += u' ';
        else
            out += u'\uFFFD';
    }
    return out;
}

std::string SafeUtf8(std::string_view S, bool KeepLineBreaks)
{
    return U16ToUtf8(SafeText(Utf8ToU16(S), KeepLineBreaks));
}

std::size_t DisplayWidth(std::u16string_view S)
{
    std::size_t n = 0;
    for (char16_t c : S)
        if (!IsLowSurrogate(c))
            ++n;
    return n;
}

std::u16string FitWidth(std::u16string_view S, std::size_t Width)
{
    if (DisplayWidth(S) <= Width)
        return std::u16string(S);
    if (Width == 0)
        return {};
    std::u16string out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < S.size(); ++i) {
        // Keeps Width - 1 code points and leaves one column for the ellipsis. With "Abcdef" and
        // Width 4 the result is "Abc…". A low surrogate after a kept code point is copied with it.
        if (!IsLowSurrogate(S[i]) && ++shown > Width - 1)
            break;
        out += S[i];
    }
    return out + u'\u2026';
}

int TerminalColumns()
{
    // Not a terminal means 0, which callers take as full width.
    if (!::isatty(STDOUT_FILENO))
        return 0;
    struct winsize ws {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
        return ws.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const int n = std::atoi(columns);
        if (n > 0)
            return n;
    }
    return 80;
}
