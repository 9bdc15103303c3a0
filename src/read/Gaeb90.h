#pragma once

// GAEB 90 files (D81 to D86): records of 80 columns in an OEM code page, the
// record type in columns 1-2 and a running number in columns 75-80.
//
// Records read (columns 1-based, as the files of other programs fill them):
//   00  file start: exchange phase 11-12, OZ mask 63-71 (level digits 1-9,
//       P position, I index, 0 unused), format version 72-73
//   01  LV description 3-42, LV date 43-50 (dd.mm.yy)
//   02  project name; 03 client (its first line); 08 currency 3-8
//   11  range start: OZ 3-11; 12 its title lines; 31 range end: OZ 3-11
//   20  remark (Hinweis): the long-text lines 26 that follow are its text;
//       remarks have no short text
//   21  position: OZ 3-11, kind flags 12-14 ("NNN" normal), 22 "X" for a
//       quantity still to be fixed, quantity 24-34 (three implied
//       decimals), unit 35-38
//   23  prices: OZ 3-11, unit price 13-22, total 25-36 (two implied decimals each)
//   25  short-text line 3-74; 26 long-text line 6-74 (the text is 55 wide)
//   32  range total, 99 file end (totals and the count of positions),
//   T0-T9 and 70 a preamble and comments: nothing the model holds.
// Everything else that carries content is named on the document's
// LoadWarnings rather than dropped silently.

#include "model/GaebModel.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

// Raises EGaebError naming the file when it cannot be read, and when it holds
// no GAEB 90 record at all. Everything else loads, with LoadWarnings.
std::unique_ptr<TGaebDoc> LoadGaeb90(const std::string& FileName);
// The document of a file's bytes, which it keeps (SourceBytes): long texts are
// read from there when first asked for. Raises only for bytes with no GAEB 90 record.
std::unique_ptr<TGaebDoc> ReadGaeb90(TBytes Bytes);

// The OEM code page a file is written in: 850, or 437 when the characters
// that differ between the two read better that way.
int Gaeb90CodePage(std::string_view Bytes);
// The character of each byte in code page 850 or 437, from the platform's
// tables (read once); raises EGaebError when the platform lacks them.
const std::array<char16_t, 256>& Gaeb90Chars(int CodePage);

// The long-text lines of an item (the text columns of its records 26, joined
// by LF) as paragraphs. A line continues the paragraph of the line before,
// joined by a blank, when that line was filled so far that this line's first
// word would not have fitted in: the writer wrapped there.
// A line that starts with a blank, a line after one that ended early, and an
// empty line (an empty paragraph) start a new one. Hyphens at line ends stay.
void Gaeb90LinesToParas(std::u16string_view Raw, TRichBuilder& Into);
