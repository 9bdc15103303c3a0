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

} // namespace

std::u16string DecodeP2000Text(std::string_view Bytes)
{
    if (Bytes.size() > 2 && Bytes.starts_with("\xEF\xBB\xBF"))
        return Utf8ToU16(Bytes.substr(3));
    // The key must stand exactly so, with the value right after "]".
    const std::string_view head = Bytes.substr(0, kHeadBytes);
    if (ContainsTextAscii(head, "[Zeichensatz]UTF"))
        return Utf8ToU16(Bytes);
    if (ContainsTextAscii(head, "[Zeichensatz]OEM") || ContainsTextAscii(head, "[Zeichensatz]IBM"))
        return BytesToString(Bytes, 850);
    return Cp1252ToString(Bytes);
}

std::unique_ptr<TGaebDoc> LoadP2000(const std::string& FileName)
{
    std::unique_ptr<TP2Node> root;
    {
        // Bytes and text are dropped as soon as the next form exists, so a large
        // file is never held three times over.
        TBytes bytes = ReadWholeFile(FileName);
        std::u16string text = DecodeP2000Text(bytes);
        TBytes().swap(bytes);
        root = ParseP2000(text);
    }
    std::unique_ptr<TGaebDoc> doc = TP2Builder().Build(*root);
    doc->SourceTree = std::move(root);
    return doc;
}
