// The HTML-like markup of GAEB DA XML texts as rich paragraphs.

#include "read/GaebXmlReader.h"

#include "read/GaebXmlDom.h"

#include <pugixml.hpp>

#include <vector>

namespace {

using pugi::xml_node;

std::string LowerAscii(std::string_view S)
{
    std::string out(S);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Whitespace between elements (indentation) carries no text.
bool IsIndentation(const char* Text)
{
    bool lineFeed = false;
    for (const char* p = Text; *p; ++p) {
        if (static_cast<unsigned char>(*p) > ' ')
            return false;
        if (*p == '\n')
            lineFeed = true;
    }
    return lineFeed;
}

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

TRunStyle StyleOf(pugi::xml_node_struct* Element, TRunStyle Inherited)
{
    TRunStyle style = Inherited;
    if (!Element)
        return style;
    std::string name = LowerAscii(LocalName(Element));
    if (name == "b" || name == "strong")
        style.Include(rsBold);
    else if (name == "i" || name == "em")
        style.Include(rsItalic);
    else if (name == "u")
        style.Include(rsUnderline);

    const char* attr = xml_node(Element).attribute("style").value();
    if (*attr) {
        std::string css;
        for (const char* p = attr; *p; ++p)
            if (*p != ' ')
                css += *p;
        css = LowerAscii(css); // trimming is implied: blanks are gone and controls never match
        if (css.find("font-weight:bold") != std::string::npos)
            style.Include(rsBold);
        if (css.find("font-style:italic") != std::string::npos)
            style.Include(rsItalic);
        if (css.find("text-decoration:underline") != std::string::npos)
            style.Include(rsUnderline);
    }
    return style;
}

TRichText MarkupToParas(pugi::xml_node_struct* Element)
{
    if (!Element)
        return {};
    TRichBuilder builder;
    std::u16string text;
    // An explicit stack rather than recursion: nesting depth is up to the file.
    std::vector<TOpenElement> open;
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
            std::string name = LowerAscii(LocalName(node.internal_object()));
            if (name == "br") {
                builder.EndPara();
                break;
            }
            if (name == "image" || name == "img")
                break;
            TRunStyle childStyle = StyleOf(node.internal_object(), style);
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
            if (IsIndentation(node.value()))
                break;
            text.clear();
            AppendUtf8(text, node.value());
            builder.AddText(CollapseSpaces(text), style);
            break;
        default:
            break;
        }
    }
    return builder.Build();
}
