#pragma once

// Single-byte text conversion. Windows-1252 uses the system's own table (never
// the platform's), so reading and writing do not depend on the machine; other
// code pages go through the platform's decoder.

#include "model/GaebModel.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

char16_t Cp1252ToChar(std::uint8_t B);
// Count < 0 means up to the end; a count past the end is cut.
std::u16string Cp1252ToString(std::string_view Bytes, std::ptrdiff_t Start = 0, std::ptrdiff_t Count = -1);
// Cp1252ToString of all of Bytes, appended to Out. The ASCII runs that make up
// nearly all of a GAEB file are widened eight bytes at a time.
void AppendCp1252(std::u16string& Out, std::string_view Bytes);
// Characters with no Windows-1252 byte become '?' (each half of a surrogate pair too).
std::uint8_t CharToCp1252(char16_t C);
TBytes StringToCp1252(std::u16string_view S);
// Decodes Bytes in the code page with that Windows number (0 and 1252: own table).
// Unknown code pages and decoding failures fall back to Windows-1252; never throws.
std::u16string BytesToString(std::string_view Bytes, int CodePage);

// The character of every byte value in that code page, each byte decoded
// alone as BytesToString decodes it (a byte that does not decode alone, such
// as a lead byte, gives its Windows-1252 character). Returns false when the
// platform does not know the code page; Map is then left as it was.
bool SingleByteChars(int CodePage, std::array<char16_t, 256>& Map);

// Decodes Bytes in the encoding iconv knows by Name (an XML encoding name such
// as windows-1250, ISO-8859-15 or IBM850) and appends them to Out as UTF-8.
// Byte sequences invalid in that encoding become U+FFFD. Returns false, with
// Out unchanged, when iconv does not know the name.
bool AppendNamedEncodingAsUtf8(std::string& Out, std::string_view Bytes, std::string_view Name);

// UTF-8 at the file, console and toolkit boundaries. Invalid bytes decode to U+FFFD one by one.
std::u16string Utf8ToU16(std::string_view S);
void AppendUtf8(std::u16string& Out, std::string_view Utf8);
// The same with every run of TAB, LF, CR and blank that holds a line break
// folded to one blank; in a run without one the TABs stay and each stretch of
// blanks becomes one blank.
void AppendUtf8Collapsed(std::u16string& Out, std::string_view Utf8);
std::string U16ToUtf8(std::u16string_view S);
void AppendU16AsUtf8(std::string& Out, std::u16string_view S);
