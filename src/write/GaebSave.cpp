#include "write/GaebWriter.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebCodepage.h"

#include <algorithm>

namespace {

// The extension from the last "." of the name (folders not counted), lower case.
std::string LowerExtension(const std::string& FileName)
{
    std::size_t sep = FileName.find_last_of("/\\");
    std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    std::size_t dot = FileName.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return {};
    std::string ext = FileName.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

bool WritesXml(const TGaebDoc& Doc, const std::string& FileName)
{
    if (IsXmlFileName(FileName))
        return true;
    if (IsP2000FileName(FileName))
        return false;
    return Doc.FileFormat == gfXml;
}

} // namespace

bool IsXmlFileName(const std::string& FileName)
{
    std::string ext = LowerExtension(FileName);
    return ext == ".xml" || (ext.size() == 4 && ext[1] == 'x');
}

bool IsP2000FileName(const std::string& FileName)
{
    std::string ext = LowerExtension(FileName);
    return ext.size() == 4 && (ext[1] == 'd' || ext[1] == 'p');
}

namespace {

// Encodes Text as Windows-1252 over its own storage, so a file is never held
// twice: byte i goes to byte offset i of the text, which lies at or before
// the unit it comes from. RTF texts carry every character as \uN already; a
// character left in a plain value that the code page lacks becomes "?", and
// Warnings (when given) learns which ones.
std::string_view EncodeCp1252InPlace(std::u16string& Text, std::vector<std::u16string>* Warnings)
{
    constexpr std::size_t kNamedAtMost = 10;
    std::vector<std::u16string> lost;
    char* bytes = reinterpret_cast<char*>(Text.data());
    const std::size_t n = Text.size();
    char16_t previous = 0; // kept here: its storage may hold bytes already
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = Text[i];
        const char16_t before = previous;
        previous = c;
        if (c < 0x80) {
            bytes[i] = static_cast<char>(c);
            continue;
        }
        const std::uint8_t b = CharToCp1252(c);
        const bool secondHalf = c >= 0xDC00 && c < 0xE000 && before >= 0xD800 && before < 0xDC00;
        if (b == '?' && Warnings && lost.size() < kNamedAtMost && !secondHalf) {
            std::u16string ch(1, c);
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000)
                ch += Text[i + 1];
            if (std::find(lost.begin(), lost.end(), ch) == lost.end())
                lost.push_back(ch);
        }
        bytes[i] = static_cast<char>(b);
    }
    if (!lost.empty()) {
        std::u16string w = u"Zeichen, die eine GAEB-2000-Datei nicht darstellen kann, stehen in ihr als \u201E?\u201C:";
        for (std::size_t k = 0; k < lost.size(); ++k)
            w += (k ? u", \u201E" : u" \u201E") + lost[k] + u"\u201C";
        Warnings->push_back(w + u".");
    }
    return std::string_view(bytes, n);
}

} // namespace

TBytes GaebFileBytes(const TGaebDoc& Doc, const std::string& FileName, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings)
{
    if (WritesXml(Doc, FileName))
        return WriteXmlBytes(Doc, Mode, Stamp);
    std::u16string text = WriteP2000Text(Doc, Mode, Stamp);
    return TBytes(EncodeCp1252InPlace(text, Warnings));
}

void SaveGaebFile(const TGaebDoc& Doc, const std::string& FileName, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings)
{
    // The whole file is built and encoded before the disk is touched.
    if (WritesXml(Doc, FileName)) {
        WriteFileAtomic(FileName, WriteXmlBytes(Doc, Mode, Stamp));
        return;
    }
    std::u16string text = WriteP2000Text(Doc, Mode, Stamp);
    WriteFileAtomic(FileName, EncodeCp1252InPlace(text, Warnings));
}
