#include "read/GaebReader.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "read/Gaeb90.h"
#include "read/GaebBidder.h"
#include "read/GaebCodepage.h"
#include "read/GaebP2000.h"
#include "read/GaebXmlDom.h"
#include "read/GaebXmlReader.h"
#include "read/P2Node.h"

#include <pugixml.hpp>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Enough to reach the root tag of an XML file behind its declaration and comments.
constexpr std::size_t HeadSize = 4096;
// A complete GAEB 2000 file ends with "#end[GAEB]"; only its last bytes are searched.
constexpr std::size_t TailSize = 4096;

const char* const kUnknownFormat = "Unbekanntes Dateiformat - keine GAEB-2000- oder GAEB-XML-Datei.";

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

// The last bytes of a file; empty when they cannot be read (the reader has read it already).
std::string FileTail(const std::string& FileName, std::size_t MaxBytes)
{
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string tail(MaxBytes, '\0');
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const off_t from = size > static_cast<off_t>(MaxBytes) ? size - static_cast<off_t>(MaxBytes) : 0;
    const ssize_t n = size < 0 ? -1 : ::pread(fd, tail.data(), MaxBytes, from);
    ::close(fd);
    tail.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return tail;
}

// Lines of the file as the block parser counts them: CR LF, CR and LF each end one.
long CountLines(const TBytes& Bytes)
{
    long lines = 0;
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
        if (Bytes[i] == '\n' || (Bytes[i] == '\r' && (i + 1 == Bytes.size() || Bytes[i + 1] != '\n')))
            ++lines;
    }
    if (!Bytes.empty() && Bytes.back() != '\n' && Bytes.back() != '\r')
        ++lines;
    return lines;
}

// A GAEB 2000 file cut short (a broken transfer, a full disk) still reads as
// far as it goes; the document says that it is incomplete.
void WarnIfCut(const std::string& FileName, TGaebDoc& Doc)
{
    const std::string tail = FileTail(FileName, TailSize);
    std::string lower(tail);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (lower.find("#end[gaeb]") != std::string::npos)
        return;
    long lines = 0;
    try {
        lines = CountLines(ReadWholeFile(FileName));
    } catch (const EGaebError&) {
    }
    Doc.LoadWarnings.push_back(u"Die Datei ist unvollständig: es fehlt das Ende (#end[GAEB]); gelesen bis Zeile " +
                               IntText(lines) + u".");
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

    std::unique_ptr<TGaebDoc> doc;
    if (StartsTextAscii(t, u"#begin[")) {
        doc = LoadP2000(FileName);
        WarnIfCut(FileName, *doc);
    } else if (IsXmlHead(head) || IsXmlHead(Utf16Head(bytes))) {
        doc = LoadGaebXmlFile(FileName);
        // Well-formed XML of another kind would read as an empty LV.
        if (!IsNamed(RootElement(*doc->XmlDoc), "GAEB"))
            throw EGaebError(kUnknownFormat);
    } else if ((t.size() >= 2 && IsDigit(t[0]) && IsDigit(t[1])) || IsGaeb90Preamble(t)) {
        return LoadGaeb90(FileName);
    }
    if (!doc)
        throw EGaebError(kUnknownFormat);
    ReadBidderOfSource(*doc);
    return doc;
}
