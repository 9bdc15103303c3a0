/*
 * Produces the byte forms the PDF writer puts into a file: locale-free numbers and integers,
 * escaped literal strings, text strings that switch to UTF-16 where PDFDocEncoding and
 * Windows-1252 differ, and zlib streams. ZlibCompress deflates a whole buffer in one call.
 * TZlibWriter keeps one z_stream across Write calls, grows its output buffer as needed and ends
 * the stream in Finish; after Finish no Write may follow.
 */
#include "pdf/PdfSyntax.h"

#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "read/GaebCodepage.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

std::string FormatPdfNumber(float V)
{
    const double d = V;
    if (!std::isfinite(d))
        return "0"; // a PDF number has no form for these
    // "0.###": at most three decimals, trailing zeros dropped.
    TDecimalText t = RoundDecimal(d, 3);
    // Trimming turns a fraction of "500" into "5" and removes it entirely when all three decimals
    // are zero, so 100 prints without a point.
    while (!t.FracPart.empty() && t.FracPart.back() == '0')
        t.FracPart.pop_back();
    std::string out = t.Negative ? "-" + t.IntPart : t.IntPart;
    if (!t.FracPart.empty())
        out += "." + t.FracPart;
    return out;
}

std::string EscapePdfText(std::u16string_view S)
{
    std::string out;
    out.reserve(S.size() + 8);
    for (char ch : StringToCp1252(S)) {
        auto b = static_cast<unsigned char>(ch);
        // The three octal digits come from the top two bits and then two three-bit groups: 0xE9,
        // which is 233, gives 3, 5, 1 and so "\351".
        if (b < 0x20 || b >= 0x7F) {
            out += '\\';
            out += static_cast<char>('0' + (b >> 6));
            out += static_cast<char>('0' + ((b >> 3) & 7));
            out += static_cast<char>('0' + (b & 7));
        } else if (b == '(' || b == ')' || b == '\\') {
            out += '\\';
            out += ch;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string PdfTextString(std::u16string_view S)
{
    bool sameInBoth = true;
    // Only 0x7F, the ranges where the two encodings differ, and anything above Latin-1 force the
    // hexadecimal form: "Maß" stays literal, while "€" (U+20AC) becomes <FEFF20AC>.
    for (char16_t c : S)
        if (c >= 0x7F && (c <= 0xA0 || c == 0xAD || c > 0xFF))
            sameInBoth = false;
    if (sameInBoth) {
        std::string out(1, '(');
        out += EscapePdfText(S);
        out += ')';
        return out;
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "<FEFF";
    out.reserve(5 + S.size() * 4 + 1);
    for (char16_t c : S)
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(c >> shift) & 0xF];
    out += '>';
    return out;
}

TBytes ZlibCompress(std::string_view Data)
{
    // compressBound is the worst-case output size, so the single compress2 call has room, and the
    // buffer is cut to the real size afterwards.
    uLongf size = compressBound(static_cast<uLong>(Data.size()));
    TBytes out(size, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(Data.data()),
        static_cast<uLong>(Data.size()), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw EGaebError("Daten konnten nicht komprimiert werden (zlib-Fehler " + IntToStr(rc) + ").");
    out.resize(size);
    return out;
}

TZlibWriter::TZlibWriter() : FZ(std::make_unique<z_stream>())
{
    *FZ = z_stream {};
    const int rc = deflateInit(FZ.get(), Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) {
        FZ.reset();
        throw EGaebError("Daten konnten nicht komprimiert werden (zlib-Fehler " + IntToStr(rc) + ").");
    }
}

TZlibWriter::~TZlibWriter()
{
    if (FZ)
        deflateEnd(FZ.get());
}

void TZlibWriter::Deflate(int Flush)
{
    for (;;) {
        // Output room starts at 64 KiB and doubles whenever it is full; FUsed counts how much of
        // FOut already holds compressed bytes.
        if (FUsed == FOut.size())
            FOut.resize(std::max<std::size_t>(65536, FOut.size() * 2));
        // zlib counts in 32 bits; a piece larger than that is taken in turns.
        const std::size_t room = std::min<std::size_t>(FOut.size() - FUsed, 1u << 30);
        FZ->next_out = reinterpret_cast<Bytef*>(FOut.data() + FUsed);
        FZ->avail_out = static_cast<uInt>(room);
        const int rc = deflate(FZ.get(), Flush);
        FUsed += room - FZ->avail_out;
        if (rc == Z_STREAM_END)
            return;
        // Z_BUF_ERROR only means no progress for lack of output room, which the next turn adds, so
        // it is not treated as a failure.
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw EGaebError("Daten konnten nicht komprimiert werden (zlib-Fehler " + IntToStr(rc) + ").");
        // Without Z_FINISH, deflate is done once it leaves output room unused.
        if (Flush != Z_FINISH && FZ->avail_in == 0 && FZ->avail_out > 0)
            return;
    }
}

void TZlibWriter::Write(std::string_view Data)
{
    while (!Data.empty()) {
        // avail_in is a 32-bit count, so the input is handed over in pieces of at most 2^30 bytes,
        // each consumed fully by Deflate before the next.
        const std::size_t n = std::min<std::size_t>(Data.size(), 1u << 30);
        FZ->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
        FZ->avail_in = static_cast<uInt>(n);
        Deflate(Z_NO_FLUSH);
        Data.remove_prefix(n);
    }
}

TBytes TZlibWriter::Finish()
{
    FZ->next_in = nullptr;
    FZ->avail_in = 0;
    // Z_FINISH keeps Deflate looping until zlib reports the end of the stream; only then is the
    // buffer cut to FUsed bytes and moved out.
    Deflate(Z_FINISH);
    FOut.resize(FUsed);
    FOut.shrink_to_fit();
    return std::move(FOut);
}

std::string IntToStr(long long V)
{
    char buf[24];
    // 24 characters hold any long long, whose longest form has 20 characters with its sign, so
    // to_chars has room here.
    auto res = std::to_chars(buf, buf + sizeof buf, V);
    return std::string(buf, res.ptr);
}
