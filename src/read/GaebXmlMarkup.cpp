// The HTML-like markup of GAEB DA XML texts as rich paragraphs.

#include "read/GaebXmlReader.h"

#include "read/GaebCodepage.h"
#include "read/GaebXmlDom.h"
#include "read/GaebXmlImage.h"
#include "read/P2Node.h"

#include <pugixml.hpp>

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>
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

enum class TClose { Nothing, Paragraph, Tab, Blank };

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
    const auto foldable = [](char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; };
    std::size_t i = 0;
    while (i < Text.size()) {
        if (!foldable(Text[i])) {
            out += Text[i++];
            continue;
        }
        // The same rule as AppendUtf8Collapsed: a run with a line break is
        // one blank; within a line TABs stay and blanks fold.
        const std::size_t run = i;
        bool lineBreak = false;
        for (; i < Text.size() && foldable(Text[i]); ++i)
            lineBreak = lineBreak || Text[i] == u'\r' || Text[i] == u'\n';
        if (lineBreak) {
            out += u' ';
            continue;
        }
        bool blank = false;
        for (std::size_t q = run; q < i; ++q) {
            if (Text[q] == u'\t')
                out += u'\t';
            else if (!blank)
                out += u' ';
            blank = Text[q] != u'\t';
        }
    }
    return out;
}

namespace {

// The styles a style attribute sets: lower case without blanks, it holds
// font-weight:bold, font-style:italic or text-decoration:underline.
TRunStyle ParseCssStyle(std::string_view Attr)
{
    std::string css;
    css.reserve(Attr.size());
    for (char c : Attr)
        if (c != ' ')
            css += LowerAscii(c);
    TRunStyle style;
    if (css.find("font-weight:bold") != std::string::npos)
        style.Include(rsBold);
    if (css.find("font-style:italic") != std::string::npos)
        style.Include(rsItalic);
    if (css.find("text-decoration:underline") != std::string::npos)
        style.Include(rsUnderline);
    return style;
}

// The exports of AVA programs repeat a handful of style attributes on every
// paragraph and span, so the last few are remembered.
TRunStyle CssStyle(std::string_view Attr)
{
    struct TEntry {
        std::string Css;
        TRunStyle Style;
    };
    constexpr std::size_t kEntries = 8;
    constexpr std::size_t kLongest = 256;
    thread_local std::array<TEntry, kEntries> cache;
    thread_local std::size_t used = 0;
    thread_local std::size_t next = 0;
    for (std::size_t i = 0; i < used; ++i)
        if (cache[i].Css == Attr)
            return cache[i].Style;
    TRunStyle style = ParseCssStyle(Attr);
    if (Attr.size() <= kLongest) {
        std::size_t slot = used < kEntries ? used++ : std::exchange(next, (next + 1) % kEntries);
        cache[slot] = TEntry{std::string(Attr), style};
    }
    return style;
}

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
        const TRunStyle css = CssStyle(attr);
        for (TRunStyleItem item : {rsBold, rsItalic, rsUnderline})
            if (css.Has(item))
                style.Include(item);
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

namespace {

template <typename TBuilder>
void WalkMarkup(pugi::xml_node_struct* Element, TBuilder& Builder);

// Above 0 while the parts of a text complement are walked. The parts hold no
// complements of their own (the schema has none there); one found there is
// read as plain markup, so nesting in a file cannot recurse.
thread_local int walkDepth = 0;

void AppendAttrEscaped(std::u16string& Out, std::u16string_view S)
{
    for (char16_t c : S) {
        switch (c) {
        case u'&': Out += u"&amp;"; break;
        case u'<': Out += u"&lt;"; break;
        case u'"': Out += u"&quot;"; break;
        default: Out += c;
        }
    }
}

TRichText PartParas(pugi::xml_node_struct* Part)
{
    TRichBuilder builder;
    WalkMarkup(Part, builder);
    return builder.Build();
}

} // namespace

TTextComplement ReadTextComplement(pugi::xml_node_struct* Element)
{
    TTextComplement c;
    if (!Element)
        return c;
    c.Kind = SameTextAscii(AttrText(Element, "Kind"), u"Bidder") ? ckBidder : ckOwner;
    c.MarkLbl = AttrText(Element, "MarkLbl");
    c.Empty = SameTextAscii(AttrText(Element, "Empty"), u"Yes");
    for (pugi::xml_attribute a : xml_node(Element).attributes()) {
        const std::string_view name = a.name();
        if (name == "Kind" || name == "MarkLbl" || name == "Empty")
            continue;
        c.XmlAttrs += u' ';
        c.XmlAttrs += Utf8ToU16(name);
        c.XmlAttrs += u"=\"";
        AppendAttrEscaped(c.XmlAttrs, Utf8ToU16(a.value()));
        c.XmlAttrs += u'"';
    }
    ++walkDepth;
    try {
        for (xml_node part = xml_node(Element).first_child(); part; part = part.next_sibling()) {
            pugi::xml_node_struct* e = part.internal_object();
            if (IsNamed(e, "ComplCaption"))
                c.Caption = PartParas(e);
            else if (IsNamed(e, "ComplBody"))
                c.Body = PartParas(e);
            else if (IsNamed(e, "ComplTail"))
                c.Tail = PartParas(e);
            else if (IsNamed(e, "ComplBodyDec") || IsNamed(e, "ComplBodyInt"))
                c.XmlBodyValue += NodeXml(e);
            else if (IsNamed(e, "CtlgAssign"))
                c.XmlCtlgAssign += NodeXml(e);
        }
    } catch (...) {
        --walkDepth;
        throw;
    }
    --walkDepth;
    return c;
}

namespace {

// A complement stands in a long text as one run; a plain line takes its text.
template <typename TBuilder>
void AddTextComplement(TBuilder& Builder, pugi::xml_node_struct* Element, TRunStyle Style)
{
    if constexpr (std::is_same_v<TBuilder, TRichBuilder>)
        Builder.AddComplement(ReadTextComplement(Element));
    else
        Builder.AddText(ComplementText(ReadTextComplement(Element)), Style);
}

// Walks the content of Element into Builder (TRichBuilder or TPlainBuilder).
template <typename TBuilder>
void WalkMarkup(pugi::xml_node_struct* Element, TBuilder& Builder)
{
    // An explicit stack rather than recursion: nesting depth is up to the file.
    // It keeps its capacity from call to call; the parts of a complement,
    // walked within a text, take one of their own.
    thread_local std::vector<TOpenElement> shared;
    std::vector<TOpenElement> own;
    std::vector<TOpenElement>& open = walkDepth == 0 ? shared : own;
    const bool complements = walkDepth == 0;
    open.clear();
    int cells = 0;          // table cells open around the node being walked
    bool blankDue = false;  // a paragraph of the cell ended: a blank before its next text
    // The parser keeps an element's leading text in the element itself.
    auto addText = [&](std::string_view Value, TRunStyle Style) {
        if (Value.empty() || IsIndentation(Value))
            return;
        if (blankDue) {
            Builder.AddText(u" ", Style);
            blankDue = false;
        }
        Builder.AddTextWith(Style, [&](std::u16string& Run) { AppendUtf8Collapsed(Run, Value); });
    };
    addText(xml_node(Element).value(), TRunStyle());
    open.push_back({xml_node(Element).first_child(), TRunStyle(), TClose::Nothing});
    while (!open.empty()) {
        TOpenElement& top = open.back();
        xml_node node = top.Next;
        if (!node) {
            TClose close = top.Close;
            TRunStyle style = top.Style;
            open.pop_back();
            if (close == TClose::Paragraph) {
                Builder.EndPara();
            } else if (close == TClose::Tab) {
                Builder.AddText(u"\t", style);
                --cells;
                blankDue = false;
            } else if (close == TClose::Blank) {
                blankDue = true;
            }
            continue;
        }
        top.Next = node.next_sibling();
        TRunStyle style = top.Style;

        switch (node.type()) {
        case pugi::node_element: {
            char buffer[8];
            std::string_view name = KnownName(node.internal_object(), buffer);
            if (complements && name.empty() && IsNamed(node.internal_object(), "TextComplement")) {
                AddTextComplement(Builder, node.internal_object(), style);
                break;
            }
            // Inside a table cell, paragraphs and line breaks are blanks: a row stays one paragraph.
            if (name == "br") {
                if (cells > 0)
                    blankDue = true;
                else
                    Builder.EndPara();
                break;
            }
            if (name == "image") {
                // Pictures become picture paragraphs of a long text; a short text has none.
                if constexpr (std::is_same_v<TBuilder, TRichBuilder>) {
                    TXmlPicture picture = ReadXmlPicture(node.internal_object());
                    Builder.AddImage(picture.Kind, std::move(picture.Data), picture.W, picture.H);
                }
                break;
            }
            if (name == "img")
                break;
            TRunStyle childStyle = StyleOfNamed(node.internal_object(), name, style);
            TClose close = TClose::Nothing;
            if ((name == "p" || name == "div") && cells > 0) {
                close = TClose::Blank;
            } else if (name == "p" || name == "div" || name == "tr") {
                Builder.SoftBreak();
                close = TClose::Paragraph;
            } else if (name == "td" || name == "th") {
                close = TClose::Tab;
                ++cells;
            }
            addText(node.value(), childStyle);
            open.push_back({node.first_child(), childStyle, close});
            break;
        }
        case pugi::node_pcdata:
        case pugi::node_cdata:
            addText(node.value(), style);
            break;
        default:
            break;
        }
    }
    // One huge text must not keep its stack for the rest of the program.
    if (open.capacity() > ScratchKeep / sizeof(TOpenElement))
        std::vector<TOpenElement>().swap(open);
}

} // namespace

TRichText MarkupToParas(pugi::xml_node_struct* Element)
{
    if (!Element)
        return {};
    TRichBuilder builder;
    WalkMarkup(Element, builder);
    return builder.Build();
}

void ReadMarkupInto(pugi::xml_node_struct* Element, TRichBuilder& Into)
{
    if (Element)
        WalkMarkup(Element, Into);
}

std::u16string MarkupToPlain(pugi::xml_node_struct* Element)
{
    if (!Element)
        return {};
    TPlainBuilder builder;
    WalkMarkup(Element, builder);
    return builder.Build();
}
