#include "write/GaebWriter.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebCodepage.h"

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

TBytes GaebFileBytes(const TGaebDoc& Doc, const std::string& FileName, TGaebWriteMode Mode, const TDateTime& Stamp)
{
    return WritesXml(Doc, FileName) ? U16ToUtf8(WriteXmlText(Doc, Mode, Stamp))
                                    : StringToCp1252(WriteP2000Text(Doc, Mode, Stamp));
}

void SaveGaebFile(const TGaebDoc& Doc, const std::string& FileName, TGaebWriteMode Mode, const TDateTime& Stamp)
{
    // The whole file is built and encoded before the disk is touched.
    if (WritesXml(Doc, FileName)) {
        WriteFileAtomic(FileName, U16ToUtf8(WriteXmlText(Doc, Mode, Stamp)));
        return;
    }
    // Windows-1252 is encoded in place, so the file is never held twice: byte
    // i goes to byte offset i of the text's own storage, which lies at or
    // before the unit it comes from.
    std::u16string text = WriteP2000Text(Doc, Mode, Stamp);
    char* bytes = reinterpret_cast<char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        bytes[i] = static_cast<char>(c < 0x80 ? c : CharToCp1252(c));
    }
    WriteFileAtomic(FileName, std::string_view(bytes, n));
}
