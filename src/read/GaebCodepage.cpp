#include "read/GaebCodepage.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace {

// Bytes 0x80-0x9F; the five undefined ones map to the control character of the same code.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// iconv name for a Windows code page number.
std::string IconvName(int CodePage)
{
    switch (CodePage) {
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 10000: return "MACINTOSH";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    default: break;
    }
    if (CodePage >= 28591 && CodePage <= 28605)
        return "ISO-8859-" + std::to_string(CodePage - 28590);
    return "CP" + std::to_string(CodePage);
}

// Converts Bytes with an open descriptor and appends the result to Out, whose
// storage is written as raw bytes (so a std::u16string takes UTF-16 in the
// machine's byte order). The output grows in steps, never to a multiple of the
// input. Lenient: an invalid or cut sequence becomes Replacement and the
// conversion goes on; otherwise it fails. Returns false on failure.
template <typename TOut>
bool IconvAppend(iconv_t Cd, std::string_view Bytes, TOut& Out, bool Lenient, std::string_view Replacement)
{
    using TUnit = typename TOut::value_type;
    // One unit per byte covers the single-byte code pages; anything more comes by growing.
    const std::size_t old = Out.size();
    std::size_t used = old * sizeof(TUnit); // output bytes written so far
    Out.resize(Out.size() + Bytes.size() + 16);
    auto grow = [&] { Out.resize(Out.size() + Out.size() / 2 + 64); };
    char* in = const_cast<char*>(Bytes.data());
    std::size_t inLeft = Bytes.size();
    bool flushing = false; // all input is taken; the final shift sequence goes out
    for (;;) {
        char* out = reinterpret_cast<char*>(Out.data()) + used;
        std::size_t outLeft = Out.size() * sizeof(TUnit) - used;
        const std::size_t rc = flushing ? iconv(Cd, nullptr, nullptr, &out, &outLeft)
                                        : iconv(Cd, &in, &inLeft, &out, &outLeft);
        const int err = errno;
        used = Out.size() * sizeof(TUnit) - outLeft;
        if (rc != static_cast<std::size_t>(-1)) {
            if (flushing)
                break;
            flushing = true;
            continue;
        }
        if (err == E2BIG) {
            grow();
            continue;
        }
        if (!Lenient || flushing) {
            Out.resize(old);
            return false;
        }
        // EILSEQ (invalid here) or EINVAL (cut short at the end): one byte is replaced.
        if (Out.size() * sizeof(TUnit) - used < Replacement.size()) {
            grow();
            continue;
        }
        std::memcpy(reinterpret_cast<char*>(Out.data()) + used, Replacement.data(), Replacement.size());
        used += Replacement.size();
        ++in;
        --inLeft;
    }
    Out.resize(used / sizeof(TUnit));
    return true;
}

bool IconvDecode(std::string_view Bytes, int CodePage, std::u16string& Out)
{
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
    const char* target = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    iconv_t cd = iconv_open(target, IconvName(CodePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    Out.clear();
    const bool ok = IconvAppend(cd, Bytes, Out, false, {});
    iconv_close(cd);
    return ok;
}

bool IsFoldable(unsigned char C)
{
    return C == '\t' || C == '\n' || C == '\r' || C == ' ';
}

// Whether eight ASCII bytes hold a control character (TAB, LF, CR among
// them) or two blanks side by side: only then is anything to fold inside them.
bool HasFoldable(std::uint64_t Block)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    // Bytes below 0x20 (the block has no high bits, so no borrow crosses bytes).
    if ((Block - ones * 0x20) & highs)
        return true;
    std::uint64_t blanks = Block ^ (ones * 0x20);
    std::uint64_t isBlank = (blanks - ones) & ~blanks & highs; // high bit set where the byte is a blank
    return (isBlank & (isBlank >> 8)) != 0;
}

// Decodes UTF-8 into Out (room for one unit per byte); invalid bytes become
// U+FFFD one by one. Collapse folds every run of TAB, LF, CR and blank to one blank.
char16_t* DecodeUtf8(const char* Begin, const char* End, char16_t* Out, bool Collapse)
{
    const auto* p = reinterpret_cast<const unsigned char*>(Begin);
    const auto* e = reinterpret_cast<const unsigned char*>(End);
    while (p < e) {
        // Long ASCII stretches (markup) a cache line at a time.
        // Widening goes through a local copy: stores through Out could alias p
        // as far as the compiler knows, which would keep it from vectorizing.
        while (!Collapse && e - p >= 32) {
            unsigned char bytes[32];
            std::memcpy(bytes, p, 32);
            std::uint64_t block[4];
            std::memcpy(block, bytes, 32);
            if ((block[0] | block[1] | block[2] | block[3]) & 0x8080808080808080ull)
                break;
            for (int k = 0; k < 32; ++k)
                Out[k] = bytes[k];
            Out += 32;
            p += 32;
        }
        // Eight ASCII bytes at a time while there is nothing to fold. A blank
        // at the end of a block may start a run with the next one.
        while (e - p >= 8) {
            unsigned char bytes[8];
            std::memcpy(bytes, p, 8);
            std::uint64_t block;
            std::memcpy(&block, bytes, 8);
            if (block & 0x8080808080808080ull)
                break;
            if (Collapse && (bytes[7] == ' ' || HasFoldable(block)))
                break;
            for (int k = 0; k < 8; ++k)
                Out[k] = bytes[k];
            Out += 8;
            p += 8;
        }
        if (p >= e)
            break;
        unsigned char c = *p;
        if (c < 0x80) {
            if (Collapse && IsFoldable(c)) {
                const unsigned char* const run = p;
                bool lineBreak = false;
                for (; p < e && IsFoldable(*p); ++p)
                    lineBreak = lineBreak || *p == '\r' || *p == '\n';
                if (lineBreak) {
                    *Out++ = u' ';
                    continue;
                }
                // Within a line a TAB is text the writer put there: it stays,
                // and only the blanks around it fold.
                bool blank = false;
                for (const unsigned char* q = run; q < p; ++q) {
                    if (*q == '\t')
                        *Out++ = u'\t';
                    else if (!blank)
                        *Out++ = u' ';
                    blank = *q != '\t';
                }
                continue;
            }
            *Out++ = c;
            ++p;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
        bool ok = len > 0 && e - p >= len;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            *Out++ = u'\uFFFD';
            ++p;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *Out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *Out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *Out++ = static_cast<char16_t>(cp);
        }
        p += len;
    }
    return Out;
}

} // namespace

char16_t Cp1252ToChar(std::uint8_t B)
{
    if (B >= 0x80 && B <= 0x9F)
        return kCp1252High[B - 0x80];
    return B;
}

std::u16string Cp1252ToString(std::string_view Bytes, std::ptrdiff_t Start, std::ptrdiff_t Count)
{
    const auto size = static_cast<std::ptrdiff_t>(Bytes.size());
    if (Start < 0)
        Start = 0;
    if (Start >= size)
        return {};
    if (Count < 0 || Count > size - Start)
        Count = size - Start;
    std::u16string s;
    AppendCp1252(s, Bytes.substr(static_cast<std::size_t>(Start), static_cast<std::size_t>(Count)));
    return s;
}

void AppendCp1252(std::u16string& Out, std::string_view Bytes)
{
    const std::size_t old = Out.size();
    Out.resize(old + Bytes.size());
    const auto* in = reinterpret_cast<const unsigned char*>(Bytes.data());
    char16_t* out = Out.data() + old;
    const std::size_t n = Bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                for (std::size_t k = 0; k < 8; ++k)
                    out[i + k] = in[i + k];
                i += 8;
                continue;
            }
        }
        out[i] = Cp1252ToChar(in[i]);
        ++i;
    }
}

std::uint8_t CharToCp1252(char16_t C)
{
    if (C <= 0x7F || (C >= 0xA0 && C <= 0xFF))
        return static_cast<std::uint8_t>(C);
    if ((C >= 0x2002 && C <= 0x200A) || C == 0x202F)
        return 0x20;
    if ((C >= 0x2010 && C <= 0x2012) || C == 0x2212)
        return 0x2D;
    if (C > 0xFF)
        for (std::size_t i = 0; i < kCp1252High.size(); ++i)
            if (kCp1252High[i] == C)
                return static_cast<std::uint8_t>(0x80 + i);
    return '?';
}

TBytes StringToCp1252(std::u16string_view S)
{
    TBytes b(S.size(), '\0');
    for (std::size_t i = 0; i < S.size(); ++i) {
        const char16_t c = S[i];
        b[i] = static_cast<char>(c < 0x80 ? c : CharToCp1252(c));
    }
    return b;
}

std::u16string BytesToString(std::string_view Bytes, int CodePage)
{
    if (CodePage == 0 || CodePage == 1252)
        return Cp1252ToString(Bytes);
    std::u16string s;
    if (IconvDecode(Bytes, CodePage, s))
        return s;
    return Cp1252ToString(Bytes);
}

bool SingleByteChars(int CodePage, std::array<char16_t, 256>& Map)
{
    const char* target = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    iconv_t cd = iconv_open(target, IconvName(CodePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    for (int b = 0; b < 256; ++b) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        char byte = static_cast<char>(b);
        char* in = &byte;
        std::size_t inLeft = 1;
        char16_t units[8];
        char* out = reinterpret_cast<char*>(units);
        std::size_t outLeft = sizeof units;
        // The flush matters: some converters (CP1255, CP1258) hold a character
        // back in case a combining mark follows.
        const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
                        iconv(cd, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1) &&
                        outLeft < sizeof units;
        Map[static_cast<std::size_t>(b)] = ok ? units[0] : Cp1252ToChar(static_cast<std::uint8_t>(b));
    }
    iconv_close(cd);
    return true;
}

bool AppendNamedEncodingAsUtf8(std::string& Out, std::string_view Bytes, std::string_view Name)
{
    iconv_t cd = iconv_open("UTF-8", std::string(Name).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    IconvAppend(cd, Bytes, Out, true, "\xEF\xBF\xBD");
    iconv_close(cd);
    return true;
}

std::u16string Utf8ToU16(std::string_view S)
{
    std::u16string out;
    AppendUtf8(out, S);
    return out;
}

void AppendUtf8(std::u16string& Out, std::string_view Utf8)
{
    std::size_t old = Out.size();
    // UTF-16 never needs more code units than UTF-8 has bytes.
    Out.resize(old + Utf8.size());
    char16_t* end = DecodeUtf8(Utf8.data(), Utf8.data() + Utf8.size(), Out.data() + old, false);
    Out.resize(static_cast<std::size_t>(end - Out.data()));
}

void AppendUtf8Collapsed(std::u16string& Out, std::string_view Utf8)
{
    std::size_t old = Out.size();
    Out.resize(old + Utf8.size());
    char16_t* end = DecodeUtf8(Utf8.data(), Utf8.data() + Utf8.size(), Out.data() + old, true);
    Out.resize(static_cast<std::size_t>(end - Out.data()));
}

std::string U16ToUtf8(std::u16string_view S)
{
    std::string out;
    AppendU16AsUtf8(out, S);
    return out;
}

void AppendU16AsUtf8(std::string& Out, std::u16string_view S)
{
    // Written straight into a buffer of the largest possible size (a surrogate
    // pair counts 6 bytes for the 4 it takes). A lone surrogate becomes U+FFFD.
    std::size_t size = 0;
    for (char16_t c : S)
        size += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    const std::size_t start = Out.size();
    Out.resize(start + size);
    char* const begin = Out.data();
    char* o = begin + start;
    const std::size_t n = S.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = S[i];
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (S[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    Out.resize(static_cast<std::size_t>(o - begin));
}
