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
    // GAEB 90 is not written: its LV goes on as GAEB DA XML.
    return Doc.FileFormat == gfXml || Doc.FileFormat == gfGaeb90;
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


TBytes GaebFileBytes(const TGaebDoc& Doc, const std::string& FileName, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings)
{
    if (WritesXml(Doc, FileName))
        return WriteXmlBytes(Doc, Mode, Stamp, Warnings);
    return WriteP2000Bytes(Doc, Mode, Stamp, Warnings);
}

void SaveGaebFile(const TGaebDoc& Doc, const std::string& FileName, TGaebWriteMode Mode, const TDateTime& Stamp,
    std::vector<std::u16string>* Warnings)
{
    // The whole file is built and encoded before the disk is touched.
    if (WritesXml(Doc, FileName)) {
        WriteFileAtomic(FileName, WriteXmlBytes(Doc, Mode, Stamp, Warnings));
        return;
    }
    WriteFileAtomic(FileName, WriteP2000Bytes(Doc, Mode, Stamp, Warnings));
}
