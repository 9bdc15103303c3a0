#include "write/BidderIni.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebCodepage.h"
#include "read/P2Node.h"

#include <string_view>

void ReadBidderIni(const std::string& FileName, TGaebDoc& Doc)
{
    TBytes bytes = ReadWholeFile(FileName);
    std::string_view text(bytes);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::u16string all = Utf8ToU16(text);

    std::u16string name1, name2, strasse, plz, ort;
    bool inBieter = false;
    std::size_t pos = 0;
    while (pos <= all.size()) {
        std::size_t end = all.find_first_of(u"\r\n", pos);
        if (end == std::u16string::npos)
            end = all.size();
        std::u16string_view line = TrimView(std::u16string_view(all).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == u';' || line[0] == u'#')
            continue;
        if (line.front() == u'[') {
            std::size_t close = line.find(u']');
            inBieter = close != std::u16string_view::npos && SameTextAscii(TrimView(line.substr(1, close - 1)), u"Bieter");
            continue;
        }
        std::size_t eq = line.find(u'=');
        if (!inBieter || eq == std::u16string_view::npos)
            continue;
        std::u16string_view key = TrimView(line.substr(0, eq));
        std::u16string value = Trim(line.substr(eq + 1));
        if (SameTextAscii(key, u"Name1"))
            name1 = value;
        else if (SameTextAscii(key, u"Name2"))
            name2 = value;
        else if (SameTextAscii(key, u"Strasse"))
            strasse = value;
        else if (SameTextAscii(key, u"PLZ"))
            plz = value;
        else if (SameTextAscii(key, u"Ort"))
            ort = value;
    }
    Doc.BieterName1 = name1;
    Doc.BieterName2 = name2;
    Doc.BieterStrasse = strasse;
    Doc.BieterPLZ = plz;
    Doc.BieterOrt = ort;
}

void CheckBidderForBid(const TGaebDoc& Doc)
{
    if (TrimView(Doc.BieterName1).empty())
        throw EGaebError("Bitte geben Sie Ihre Firmendaten für die Angebotsdatei an.");
}
