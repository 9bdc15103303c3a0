#include "read/GaebXmlImage.h"

#include "model/RichPicture.h"
#include "read/GaebCodepage.h"
#include "read/GaebXmlDom.h"
#include "read/P2Node.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>

namespace {

using pugi::xml_node;

constexpr std::size_t kNamedWarnings = 10;
constexpr float kPointsPerPixel = 0.75f; // 96 pixels per inch

// The attribute's value, its name compared ignoring ASCII case (files write Type and type).
const char* Attribute(xml_node Element, std::string_view Name)
{
    for (pugi::xml_attribute a = Element.first_attribute(); a; a = a.next_attribute())
        if (SameTextAscii(std::string_view(a.name()), Name))
            return a.value();
    return "";
}

// A width in pixels: digits, optionally followed by "px"; 0 for anything else
// (a percentage, a broken value).
int PixelWidth(std::string_view Text)
{
    while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= ' ')
        Text.remove_prefix(1);
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ')
        Text.remove_suffix(1);
    if (Text.size() > 2 && Text.substr(Text.size() - 2) == "px")
        Text.remove_suffix(2);
    int v = 0;
    auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
    if (ec != std::errc() || end != Text.data() + Text.size() || v <= 0)
        return 0;
    return v;
}

// The Base64 text: the parser keeps an element's leading text in the element.
std::string ContentText(xml_node Element)
{
    std::string text = Element.value();
    for (xml_node c = Element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            text += c.value();
    return text;
}

// Whether an element's name is image, with or without a prefix, ignoring ASCII case.
bool IsImageName(const char* Name)
{
    const std::size_t n = std::strlen(Name);
    if (n < 5 || (n > 5 && Name[n - 6] != ':'))
        return false;
    for (std::size_t i = 0; i < 5; ++i)
        if ((Name[n - 5 + i] | 0x20) != "image"[i])
            return false;
    return true;
}

// Calls Visit for every image element below Root, in document order. Runs for
// every long text while a file loads, so it does no more than look at names.
template <typename TVisit>
void ForEachImage(pugi::xml_node_struct* Root, TVisit&& Visit)
{
    xml_node root(Root);
    xml_node n = root.first_child();
    while (n) {
        if (IsImageName(n.name()) && n.type() == pugi::node_element) {
            Visit(n.internal_object());
        } else if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling())
            n = n.parent();
        if (!n || n == root)
            break;
        n = n.next_sibling();
    }
}

} // namespace

TXmlPicture ReadXmlPicture(pugi::xml_node_struct* Image)
{
    TXmlPicture p;
    xml_node element(Image);
    const bool base64 = DecodeBase64(ContentText(element), p.Data);
    const std::u16string type = Trim(Utf8ToU16(Attribute(element, "Type")));
    const TImageKind declared = ImageKindOfMime(type);
    const TImageKind found = SniffImageKind(p.Data);
    p.Kind = found != ikNone ? found : declared != ikNone ? declared : ikJpeg;

    int pxW = 0, pxH = 0;
    const bool sized = PicturePixelSize(p.Kind, p.Data, pxW, pxH);
    if (const int width = PixelWidth(Attribute(element, "width")); width > 0 && sized) {
        p.W = kPointsPerPixel * static_cast<float>(width);
        p.H = static_cast<float>(static_cast<double>(p.W) * pxH / pxW);
    }

    // Base64 cut short still gives a picture when its header came through.
    if (p.Kind == ikGif)
        p.Problem = u"im Format GIF kann weder angezeigt noch gedruckt werden";
    else if (sized)
        return p;
    else if (!base64)
        p.Problem = u"hat keine gültigen Base64-Daten";
    else if (p.Data.empty())
        p.Problem = u"ist leer";
    else if (found == ikNone && declared == ikNone)
        p.Problem = u"hat ein unbekanntes Format (\u201E" + type + u"\u201C)";
    else
        p.Problem = u"ist kein lesbares " + std::u16string(ImageKindName(p.Kind)) + u"-Bild";
    return p;
}

template <typename TPlace>
void TPictureWarnings::CheckAt(pugi::xml_node_struct* Text, const TPlace& Place)
{
    if (!Text)
        return;
    ForEachImage(Text, [&](pugi::xml_node_struct* Image) {
        const TXmlPicture p = ReadXmlPicture(Image);
        if (p.Problem.empty())
            return;
        if (FNamed.size() >= kNamedWarnings) {
            ++FMore;
            return;
        }
        FNamed.push_back(Place() + u": Ein Bild " + p.Problem + u"; es steht als Platzhalter da.");
    });
}

void TPictureWarnings::Check(pugi::xml_node_struct* Text, const TGaebItem& Item)
{
    CheckAt(Text, [&] { return ItemPlace(Item); });
}

void TPictureWarnings::Check(pugi::xml_node_struct* Text, std::u16string_view Place)
{
    CheckAt(Text, [&] { return std::u16string(Place); });
}

void TPictureWarnings::Finish(std::vector<std::u16string>& Warnings)
{
    Warnings.insert(Warnings.end(), FNamed.begin(), FNamed.end());
    if (FMore > 0)
        Warnings.push_back(u"Dazu " + Utf8ToU16(std::to_string(FMore)) +
                           (FMore == 1 ? u" weiteres Bild, das" : u" weitere Bilder, die") +
                           u" als Platzhalter dasteh" + (FMore == 1 ? u"t." : u"en."));
    FNamed.clear();
    FMore = 0;
}
