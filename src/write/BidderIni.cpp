/*
 * Reads the bidder's company details from an INI file into the document, and checks that a
 * document has them before a bid is written. ReadBidderIni loads the file and decides between
 * UTF-8 and Windows-1252 with a strict UTF-8 test. It then parses the text with TIniFile and
 * checks the section and Name1. Only after that does it set all five fields, each trimmed and
 * without control characters.
 */
#include "write/BidderIni.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebCodepage.h"
#include "read/IniFile.h"

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view S)
{
    std::size_t i = 0;
    while (i < S.size()) {
        const auto b = static_cast<unsigned char>(S[i]);
        std::size_t n = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            // The lead byte sets the number of continuation bytes and the smallest code point that
            // length may carry. E0 80 80 builds 0, which is below 0x800, so that overlong form
            // fails.
            n = 1, min = 0x80, cp = b & 0x1Fu;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2, min = 0x800, cp = b & 0x0Fu;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3, min = 0x10000, cp = b & 0x07u;
        } else {
            // A continuation byte in lead position fails here, and so does a byte from F8 up.
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            // A sequence cut short by the end of the text fails.
            if (i + k >= S.size())
                return false;
            const auto c = static_cast<unsigned char>(S[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// C0 and C1 control characters and DEL; a TAB inside a value counts as one too.
std::u16string WithoutControls(std::u16string_view S)
{
    std::u16string out;
    for (char16_t c : S)
        if (c >= u' ' && c != 0x7F && !(c >= 0x80 && c <= 0x9F))
            out += c;
    return out;
}

} // namespace

void ReadBidderIni(const std::string& FileName, TGaebDoc& Doc)
{
    TBytes bytes;
    try {
        bytes = ReadWholeFile(FileName);
    } catch (const EGaebError& e) {
        // The reader's message is kept after the file-specific sentence.
        throw EGaebError(std::string("Die Bieterdatei (--bidder) kann nicht gelesen werden: ") + e.what());
    }
    std::string_view body(bytes);
    // The mark is removed before the test so that, for a Windows-1252 conversion, its three bytes
    // do not turn into characters on the first line.
    if (body.starts_with("\xEF\xBB\xBF"))
        body.remove_prefix(3);
    // The whole file is taken either as UTF-8 or as Windows-1252. One invalid sequence anywhere
    // switches all of it.
    const std::string utf8 = IsValidUtf8(body) ? std::string(body) : U16ToUtf8(Cp1252ToString(body));
    const TIniFile ini(utf8);
    const std::string named = "Die Bieterdatei \"" + FileName + "\"";
    if (!ini.HasSection(u"Bieter"))
        throw EGaebError(named + " hat keinen Abschnitt [Bieter] (mit den Schlüsseln Name1, Name2, Strasse, PLZ, Ort).");
    // Read gives an empty string for a missing key, so optional keys become empty fields. A value
    // of only controls and blanks counts as empty.
    auto value = [&](std::u16string_view Key) { return Trim(WithoutControls(ini.Read(u"Bieter", Key))); };
    if (!ini.HasKey(u"Bieter", u"Name1"))
        throw EGaebError(named + " nennt im Abschnitt [Bieter] keinen Firmennamen: der Schlüssel Name1 fehlt.");
    if (value(u"Name1").empty())
        throw EGaebError(named + " nennt im Abschnitt [Bieter] keinen Firmennamen: Name1 ist leer.");
    // Every check comes before the first assignment, so a failing file leaves Doc as it was.
    Doc.BieterName1 = value(u"Name1");
    Doc.BieterName2 = value(u"Name2");
    Doc.BieterStrasse = value(u"Strasse");
    Doc.BieterPLZ = value(u"PLZ");
    Doc.BieterOrt = value(u"Ort");
}

void CheckBidderForBid(const TGaebDoc& Doc)
{
    // A name of only blanks counts as missing.
    if (TrimView(Doc.BieterName1).empty())
        throw EGaebError("Bitte geben Sie Ihre Firmendaten für die Angebotsdatei an.");
}
