#pragma once

// Text for the user's terminal. Texts from a file may hold control characters
// (an escape sequence in a tender could move the cursor, retitle the window or
// hide lines), so every text of a file passes through SafeText before it is
// printed.

#include <cstddef>
#include <string>
#include <string_view>

// C0 and C1 control characters, DEL and the bidirectional overrides become
// U+FFFD, a TAB a blank; with KeepLineBreaks, LF stays.
std::u16string SafeText(std::u16string_view S, bool KeepLineBreaks = false);
// The same for UTF-8 text (messages); invalid bytes become U+FFFD.
std::string SafeUtf8(std::string_view S, bool KeepLineBreaks = true);
// Characters as the terminal shows them (one per code point).
std::size_t DisplayWidth(std::u16string_view S);
// At most Width characters; a text cut short ends with an ellipsis.
std::u16string FitWidth(std::u16string_view S, std::size_t Width);

// Columns of the terminal on standard output: the window size, else $COLUMNS;
// 0 when standard output is no terminal (full width).
int TerminalColumns();
