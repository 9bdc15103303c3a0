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

} // namespace

std::unique_ptr<TGaebDoc> LoadGaebFile(const std::string& FileName)
{
    // One character per byte, so any single-byte or UTF-8 file shows its markers.
    std::u16string head = Cp1252ToString(ReadFileHead(FileName, HeadSize));
    if (head.starts_with(u"\u00EF\u00BB\u00BF"))
        head.erase(0, 3);
    std::u16string t = TrimLeft(head);

    if (StartsTextAscii(t, u"#begin["))
        return LoadP2000(FileName);
    if (StartsTextAscii(t, u"<?xml") || FindTextAscii(head, u"<GAEB") != std::u16string::npos)
        return LoadGaebXmlFile(FileName);
    if ((t.size() >= 2 && IsDigit(t[0]) && IsDigit(t[1])) || IsGaeb90Preamble(t))
        throw EGaebError("GAEB 90 (D8x, Festformat) wird derzeit nicht unterstützt.");
    throw EGaebError("Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei.");
}
