#pragma once

// The forms in which numbers, strings and streams go into a PDF file.

#include "model/GaebModel.h"

#include <memory>
#include <string>
#include <string_view>

// At most three decimals, rounded half away from zero, trailing zeros dropped,
// a point as decimal separator: 595.28, 12.5, 100, 0.05. Independent of the locale.
std::string FormatPdfNumber(float V);

// The text as Windows-1252 bytes for a literal string "(...)": bytes below 0x20
// and from 0x7F as three octal digits, "(", ")" and the backslash escaped. Pure ASCII.
std::string EscapePdfText(std::u16string_view S);

// A text string outside content streams (document information, field names and
// values, scripts). Those are read in PDFDocEncoding, which differs from
// Windows-1252 in 0x80-0xA0 and 0xAD: a text that needs any such character is
// written as UTF-16BE with byte order mark "<FEFF...>", every other text as
// "(" + EscapePdfText + ")".
std::string PdfTextString(std::u16string_view S);

// A complete zlib stream (header and Adler-32) at zlib's default level, as /FlateDecode expects.
TBytes ZlibCompress(std::string_view Data);

struct z_stream_s;

// The stream of ZlibCompress, fed piece by piece so that the whole input never
// has to be in memory: the same bytes as ZlibCompress of the pieces joined.
// Throws EGaebError when zlib fails.
class TZlibWriter {
public:
    TZlibWriter();
    ~TZlibWriter();
    TZlibWriter(const TZlibWriter&) = delete;
    TZlibWriter& operator=(const TZlibWriter&) = delete;

    void Write(std::string_view Data);
    // Ends the stream and returns it, its buffer no larger than the bytes; no
    // Write may follow.
    TBytes Finish();

private:
    void Deflate(int Flush);

    std::unique_ptr<z_stream_s> FZ;
    TBytes FOut;
    std::size_t FUsed = 0;
};

// A decimal integer, locale independent.
std::string IntToStr(long long V);
