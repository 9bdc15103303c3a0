#include "read/GaebP2000.h"

#include "model/FileSystem.h"
#include "read/GaebCodepage.h"

#include <algorithm>
#include <cstddef>

namespace {

// Only the head of a file is searched for the character set key.
constexpr std::size_t kHeadBytes = 8192;

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// The head is searched on the bytes themselves: Windows-1252 maps ASCII to
// ASCII and no other byte to an ASCII character, so this finds exactly what a
// search in the decoded head would find.
bool ContainsTextAscii(std::string_view Hay, std::string_view Needle)
{
    auto it = std::search(Hay.begin(), Hay.end(), Needle.begin(), Needle.end(),
                          [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
    return it != Hay.end();
}

// The character sets a GAEB 2000 file may be written in.
enum class TP2Charset {
    Utf8Bom, // byte order mark, wins over the key
    Utf8,    // [Zeichensatz]UTF...
    Oem850,  // [Zeichensatz]OEM... or IBM...
    Cp1252,  // anything else
};

TP2Charset DetectCharset(std::string_view Bytes)
{
    if (Bytes.size() > 2 && Bytes.starts_with("\xEF\xBB\xBF"))
        return TP2Charset::Utf8Bom;
    // The key must stand exactly so, with the value right after "]".
    const std::string_view head = Bytes.substr(0, kHeadBytes);
    if (ContainsTextAscii(head, "[Zeichensatz]UTF"))
        return TP2Charset::Utf8;
    if (ContainsTextAscii(head, "[Zeichensatz]OEM") || ContainsTextAscii(head, "[Zeichensatz]IBM"))
        return TP2Charset::Oem850;
    return TP2Charset::Cp1252;
}

} // namespace

std::u16string DecodeP2000Text(std::string_view Bytes)
{
    switch (DetectCharset(Bytes)) {
    case TP2Charset::Utf8Bom:
        return Utf8ToU16(Bytes.substr(3));
    case TP2Charset::Utf8:
        return Utf8ToU16(Bytes);
    case TP2Charset::Oem850:
        return BytesToString(Bytes, 850);
    case TP2Charset::Cp1252:
        break;
    }
    return Cp1252ToString(Bytes);
}

std::unique_ptr<TGaebDoc> LoadP2000(const std::string& FileName)
{
    std::unique_ptr<TP2Node> root;
    std::vector<std::u16string> warnings;
    {
        TBytes bytes = ReadWholeFile(FileName);
        if (DetectCharset(bytes) == TP2Charset::Cp1252) {
            // The tree keeps the bytes as they are: no copy, no UTF-16 text.
            root = ParseP2000Cp1252(std::move(bytes), &warnings);
        } else {
            // Bytes and text are dropped as soon as the next form exists, so a
            // large file is never held three times over.
            std::u16string text = DecodeP2000Text(bytes);
            TBytes().swap(bytes);
            root = ParseP2000(text, &warnings);
        }
    }
    std::unique_ptr<TGaebDoc> doc = BuildP2000Doc(std::move(root));
    doc->LoadWarnings.insert(doc->LoadWarnings.begin(), warnings.begin(), warnings.end());
    return doc;
}

std::unique_ptr<TGaebDoc> BuildP2000Doc(std::unique_ptr<TP2Node> Root)
{
    std::unique_ptr<TGaebDoc> doc = TP2Builder().Build(*Root);
    doc->SourceTree = std::move(Root);
    return doc;
}
