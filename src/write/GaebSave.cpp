#include "write/GaebWriter.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebCodepage.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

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

// A target the user marked read-only is not replaced, as the desktop's file
// system would refuse to delete it (the owner's write bit plays that part
// here; the check does not depend on the user's rights, root included).
void CheckReplaceable(const std::string& FileName)
{
    struct stat st {};
    if (::stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if ((st.st_mode & S_IWUSR) == 0)
        throw EGaebError("Die Datei \"" + FileName + "\" kann nicht gelöscht werden: " + SystemReason(EACCES));
}

// UTF-8 without byte order mark, as U16ToUtf8 (a lone surrogate becomes
// U+FFFD), written straight into a buffer of the largest possible size.
TBytes EncodeUtf8(std::u16string_view S)
{
    std::size_t size = 0;
    for (char16_t c : S)
        size += c < 0x80 ? 1 : c < 0x800 ? 2 : 3; // never less than written: a surrogate pair counts 6 for 4
    TBytes out(size, '\0');
    char* o = out.data();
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
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

// Windows-1252 as StringToCp1252, with ASCII taken directly.
TBytes EncodeCp1252(std::u16string_view S)
{
    TBytes out(S.size(), '\0');
    for (std::size_t i = 0; i < S.size(); ++i) {
        char16_t c = S[i];
        out[i] = static_cast<char>(c < 0x80 ? c : CharToCp1252(c));
    }
    return out;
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

void SaveGaebFile(const TGaebDoc& Doc, const std::string& FileName, TGaebWriteMode Mode)
{
    // The whole file is built and encoded before the disk is touched.
    TBytes bytes = WritesXml(Doc, FileName) ? EncodeUtf8(WriteXmlText(Doc, Mode))
                                           : EncodeCp1252(WriteP2000Text(Doc, Mode));
    const std::string tmp = FileName + ".tmp";
    try {
        WriteWholeFile(tmp, bytes);
    } catch (const EGaebError&) {
        std::remove(tmp.c_str()); // a partly written file is of no use
        throw;
    }
    CheckReplaceable(FileName);
    // rename() replaces the target in one step: the target holds either its
    // old or its new content, never a part of it.
    RenameFileOrThrow(tmp, FileName);
}
