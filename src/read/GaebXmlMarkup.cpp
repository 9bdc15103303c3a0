// The HTML-like markup of GAEB DA XML texts as rich paragraphs.

#include "read/GaebXmlReader.h"

#include "read/GaebXmlDom.h"

#include <pugixml.hpp>

#include <cstring>
#include <vector>

namespace {

using pugi::xml_node;

char LowerAscii(char C)
{
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

// The local name in ASCII lower case when it is one of the names the markup
// knows (all short), else empty.
std::string_view KnownName(pugi::xml_node_struct* Element, char (&Buffer)[8])
{
    std::string_view name = LocalName(Element);
    if (name.size() >= sizeof Buffer)
        return {};
    for (std::size_t i = 0; i < name.size(); ++i)
        Buffer[i] = LowerAscii(name[i]);
    return std::string_view(Buffer, name.size());
}

// Whitespace between elements (indentation) carries no text.
bool IsIndentation(std::string_view Text)
{
    bool lineFeed = false;
    for (char c : Text) {
        if (static_cast<unsigned char>(c) > ' ')
            return false;
        if (c == '\n')
            lineFeed = true;
    }
    return lineFeed;
}

// Scratch buffers up to this size are kept from one text to the next.
constexpr std::size_t ScratchKeep = 1 << 20;

enum class TClose { Nothing, Paragraph, Tab };

// One element whose children are being walked.
struct TOpenElement {
    xml_node Next;      // the next child to visit
    TRunStyle Style;    // the style of the element's text
    TClose Close;       // what follows the element's content
};

} // namespace

std::u16string CollapseSpaces(std::u16string_view Text)
{
    std::u16string out;
    out.reserve(Text.size());
    bool inSpace = false;
    for (char16_t c : Text) {
        bool space = c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
        if (space) {
            if (!inSpace)
                out += u' ';
            inSpace = true;
        } else {
            out += c;
            inSpace = false;
        }
    }
    return out;
}

namespace {

// StyleOf for an element whose known lower-case name is already at hand.
TRunStyle StyleOfNamed(pugi::xml_node_struct* Element, std::string_view Name, TRunStyle Inherited)
{
    TRunStyle style = Inherited;
    if (Name == "b" || Name == "strong")
        style.Include(rsBold);
    else if (Name == "i" || Name == "em")
        style.Include(rsItalic);
    else if (Name == "u")
        style.Include(rsUnderline);

    const char* attr = xml_node(Element).attribute("style").value();
    if (*attr) {
        // Lower case without blanks; trimming changes nothing for the substring tests.
        std::size_t length = std::strlen(attr);
        char local[256];
        std::string heap;
        char* css = local;
        if (length > sizeof local) {
            heap.resize(length);
            css = heap.data();
        }
        std::size_t n = 0;
        for (const char* p = attr; *p; ++p)
            if (*p != ' ')
                css[n++] = LowerAscii(*p);
        std::string_view v(css, n);
        if (v.find("font-weight:bold") != std::string_view::npos)
            style.Include(rsBold);
        if (v.find("font-style:italic") != std::string_view::npos)
            style.Include(rsItalic);
        if (v.find("text-decoration:underline") != std::string_view::npos)
            style.Include(rsUnderline);
    }
    return style;
}

} // namespace

TRunStyle StyleOf(pugi::xml_node_struct* Element, TRunStyle Inherited)
{
    if (!Element)
        return Inherited;
    char buffer[8];
    return StyleOfNamed(Element, KnownName(Element, buffer), Inherited);
}

TRichText MarkupToParas(pugi::xml_node_struct* Element)
{
    if (!Element)
        return {};
    TRichBuilder builder;
    // Scratch buffers keep their capacity from call to call.
    thread_local std::u16string text;
    // An explicit stack rather than recursion: nesting depth is up to the file.
    thread_local std::vector<TOpenElement> open;
    open.clear();
    open.push_back({xml_node(Element).first_child(), TRunStyle(), TClose::Nothing});
    while (!open.empty()) {
        TOpenElement& top = open.back();
        xml_node node = top.Next;
        if (!node) {
            TClose close = top.Close;
            TRunStyle style = top.Style;
            open.pop_back();
            if (close == TClose::Paragraph)
                builder.EndPara();
            else if (close == TClose::Tab)
                builder.AddText(u"\t", style);
            continue;
        }
        top.Next = node.next_sibling();
        TRunStyle style = top.Style;

        switch (node.type()) {
        case pugi::node_element: {
            char buffer[8];
            std::string_view name = KnownName(node.internal_object(), buffer);
            if (name == "br") {
                builder.EndPara();
                break;
            }
            if (name == "image" || name == "img")
                break;
            TRunStyle childStyle = StyleOfNamed(node.internal_object(), name, style);
            TClose close = TClose::Nothing;
            if (name == "p" || name == "div" || name == "tr") {
                builder.SoftBreak();
                close = TClose::Paragraph;
            } else if (name == "td" || name == "th") {
                close = TClose::Tab;
            }
            open.push_back({node.first_child(), childStyle, close});
            break;
        }
        case pugi::node_pcdata:
        case pugi::node_cdata:
        {
            std::string_view value = node.value();
            if (IsIndentation(value))
                break;
            text.clear();
            AppendUtf8Collapsed(text, value);
            builder.AddText(text, style);
            break;
        }
        default:
            break;
        }
    }
    // One huge text must not keep its buffers for the rest of the program.
    if (text.capacity() > ScratchKeep)
        std::u16string().swap(text);
    if (open.capacity() > ScratchKeep / sizeof(TOpenElement))
        std::vector<TOpenElement>().swap(open);
    return builder.Build();
}
