#include "write/BidderIni.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebCodepage.h"
#include "read/IniFile.h"

void ReadBidderIni(const std::string& FileName, TGaebDoc& Doc)
{
    const TIniFile ini(ReadWholeFile(FileName));
    Doc.BieterName1 = ini.Read(u"Bieter", u"Name1");
    Doc.BieterName2 = ini.Read(u"Bieter", u"Name2");
    Doc.BieterStrasse = ini.Read(u"Bieter", u"Strasse");
    Doc.BieterPLZ = ini.Read(u"Bieter", u"PLZ");
    Doc.BieterOrt = ini.Read(u"Bieter", u"Ort");
}

void CheckBidderForBid(const TGaebDoc& Doc)
{
    if (TrimView(Doc.BieterName1).empty())
        throw EGaebError("Bitte geben Sie Ihre Firmendaten für die Angebotsdatei an.");
}
