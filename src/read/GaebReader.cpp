#include "read/GaebReader.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebCodepage.h"
#include "read/GaebP2000.h"
#include "read/GaebXmlReader.h"
#include "read/P2Node.h"

namespace {

// Enough to reach the root tag of an XML file behind its declaration and comments.
constexpr std::size_t HeadSize = 4096;

bool IsDigit(char16_t C)
{
    return C >= u'0' && C <= u'9';
}

// Some programs put preamble records (T0 to T9) in front of the GAEB 90 data.
// Such a record is recognised by its fixed form: 80 columns, the last six a
// sequence number.
bool IsGaeb90Preamble(std::u16string_view T)
{
    if (T.size() < 2 || T[0] != u'T' || !IsDigit(T[1]))
        return false;
    std::u16string_view line = T.substr(0, T.find_first_of(u"\r\n"));
    if (line.size() != 80)
        return false;
    for (std::size_t i = 74; i < 80; ++i)
        if (!IsDigit(line[i]))
            return false;
    return true;
}

// A GAEB DA XML file in UTF-16, with or without byte order mark: its head
// as text, or empty when the bytes are not UTF-16. Without a mark the first
// character tells, as it is ASCII ("<" or a blank) and one of its bytes zero.
std::u16string Utf16Head(std::string_view Bytes)
{
    bool bigEndian = false;
    std::size_t skip = 0;
    if (Bytes.starts_with("\xFF\xFE")) {
        skip = 2;
    } else if (Bytes.starts_with("\xFE\xFF")) {
        skip = 2;
        bigEndian = true;
    } else if (Bytes.size() >= 2 && Bytes[0] != 0 && static_cast<unsigned char>(Bytes[0]) < 0x80 && Bytes[1] == 0) {
    } else if (Bytes.size() >= 2 && Bytes[0] == 0 && Bytes[1] != 0 && static_cast<unsigned char>(Bytes[1]) < 0x80) {
        bigEndian = true;
    } else {
        return {};
    }
    std::u16string head;
    for (std::size_t i = skip; i + 1 < Bytes.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(Bytes[i]);
        const auto b1 = static_cast<unsigned char>(Bytes[i + 1]);
        head += static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    }
    return head;
}

bool IsXmlHead(std::u16string_view Head)
{
    return StartsTextAscii(TrimLeft(Head), u"<?xml") || FindTextAscii(Head, u"<GAEB") != std::u16string::npos;
}

} // namespace

std::unique_ptr<TGaebDoc> LoadGaebFile(const std::string& FileName)
{
    // One character per byte, so any single-byte or UTF-8 file shows its markers.
    const TBytes bytes = ReadFileHead(FileName, HeadSize);
    std::u16string head = Cp1252ToString(bytes);
    if (head.starts_with(u"\u00EF\u00BB\u00BF"))
        head.erase(0, 3);
    std::u16string t = TrimLeft(head);

    if (StartsTextAscii(t, u"#begin["))
        return LoadP2000(FileName);
    if (IsXmlHead(head) || IsXmlHead(Utf16Head(bytes)))
        return LoadGaebXmlFile(FileName);
    if ((t.size() >= 2 && IsDigit(t[0]) && IsDigit(t[1])) || IsGaeb90Preamble(t))
        throw EGaebError("GAEB 90 (D8x, Festformat) wird derzeit nicht unterstützt.");
    throw EGaebError("Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei.");
}
