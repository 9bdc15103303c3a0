#include "read/GaebP2000.h"

#include "model/FileSystem.h"
#include "read/GaebCodepage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Windows-1252 as Cp1252ToString reads it, with the ASCII runs that make up
// nearly all of a GAEB file widened eight bytes at a time.
std::u16string DecodeCp1252(std::string_view Bytes)
{
    std::u16string text(Bytes.size(), u'\0');
    const auto* in = reinterpret_cast<const unsigned char*>(Bytes.data());
    char16_t* out = text.data();
    const std::size_t n = Bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                for (std::size_t k = 0; k < 8; ++k)
                    out[i + k] = in[i + k];
                i += 8;
                continue;
            }
        }
        out[i] = Cp1252ToChar(in[i]);
        ++i;
    }
    return text;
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
    return DecodeCp1252(Bytes);
}

std::unique_ptr<TGaebDoc> LoadP2000(const std::string& FileName)
{
    std::unique_ptr<TP2Node> root;
    std::vector<std::u16string> warnings;
    {
        // Bytes and text are dropped as soon as the next form exists, so a large
        // file is never held three times over.
        TBytes bytes = ReadWholeFile(FileName);
        std::u16string text = DecodeP2000Text(bytes);
        TBytes().swap(bytes);
        root = ParseP2000(text, &warnings);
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
