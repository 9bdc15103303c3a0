/*
 * Path and text helpers: the file name, stem and folder of a path split at its last / or \, a test
 * for an extension, and a case fold for ASCII and Latin-1 capitals. ItemContains uses the fold to
 * search the OZ, the short text and the non-image long-text paragraphs.
 */
#include "app/EditorText.h"

#include "read/GaebCodepage.h"

#include <filesystem>

std::u16string FileNamePart(const std::string& Path)
{
    const std::size_t sep = Path.find_last_of("/\\");
    return Utf8ToU16(sep == std::string::npos ? Path : Path.substr(sep + 1));
}

std::u16string FileStem(const std::string& Path)
{
    std::u16string name = FileNamePart(Path);
    const std::size_t dot = name.rfind(u'.');
    // The check dot > 0 keeps a name that starts with a dot, such as ".profile", whole.
    if (dot != std::u16string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string FolderOf(const std::string& Path)
{
    const std::size_t sep = Path.find_last_of("/\\");
    return sep == std::string::npos ? std::string() : Path.substr(0, sep + 1);
}

bool HasExtension(const std::string& Path)
{
    const std::size_t sep = Path.find_last_of("/\\");
    const std::size_t dot = Path.rfind('.');
    const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    // A dot counts only after the first character of the name and with something after it:
    // "a/b.txt" counts, but "a.b/c" and "x." do not.
    return dot != std::string::npos && dot > nameStart && dot + 1 < Path.size();
}

std::u16string FoldCase(std::u16string_view S)
{
    std::u16string out(S);
    for (char16_t& c : out) {
        // Raises A to Z and Latin-1 0xC0 to 0xDE by 0x20, skipping 0xD7, the multiplication sign.
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            c = static_cast<char16_t>(c + 0x20);
    }
    return out;
}

namespace {

bool Contains(std::u16string_view Text, std::u16string_view Needle)
{
    // Only Text is folded; Needle must already be folded. The size check avoids folding when
    // Needle cannot fit.
    return Text.size() >= Needle.size() && FoldCase(Text).find(Needle) != std::u16string::npos;
}

} // namespace

bool ItemContains(const TGaebItem& Item, std::u16string_view Needle)
{
    if (Contains(Item.OZ, Needle) || Contains(Item.Kurztext, Needle))
        return true;
    for (const TRichPara& p : Item.Langtext)
        if (!p.IsImage() && Contains(p.PlainText(), Needle))
            return true;
    return false;
}
