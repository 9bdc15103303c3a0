// A long text of a GAEB DA XML file given back with the values of its text
// complements as the document holds them now (the bidder's entries filled in).

#include "write/XmlComplementPatch.h"

#include "read/GaebCodepage.h"
#include "read/GaebXmlDom.h"
#include "read/GaebXmlReader.h"
#include "write/GaebEncode.h"

#include <pugixml.hpp>

#include <sstream>
#include <vector>

namespace {

const char kMarker[] = "brisolt-complement";

// The TextComplement elements in the order the markup reader takes them:
// none inside pictures, none inside another complement.
void CollectComplements(pugi::xml_node Node, std::vector<pugi::xml_node>& Found)
{
    for (pugi::xml_node c = Node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        pugi::xml_node_struct* e = c.internal_object();
        if (IsNamed(e, "TextComplement")) {
            Found.push_back(c);
            continue;
        }
        if (IsNamed(e, "image") || IsNamed(e, "img"))
            continue;
        CollectComplements(c, Found);
    }
}

} // namespace

std::u16string XmlLangtextRawWithComplements(const TGaebItem& Item)
{
    const std::u16string raw = XmlLangtextRaw(Item);
    if (raw.empty())
        return {};
    std::vector<const TTextComplement*> model;
    for (const TRichPara& p : Item.Langtext.Paras())
        for (const TRun& r : p.Runs)
            if (r.Compl)
                model.push_back(r.Compl.get());

    const std::string utf8 = U16ToUtf8(raw);
    pugi::xml_document fragment;
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi;
    if (!fragment.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8))
        return {};
    std::vector<pugi::xml_node> found;
    CollectComplements(fragment, found);
    if (found.size() != model.size())
        return {};

    // Each changed complement gives way to a marker that the markup of its
    // value replaces; the others stay as they were read.
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (ReadTextComplement(found[i].internal_object()) == *model[i])
            continue;
        pugi::xml_node marker = found[i].parent().insert_child_before(pugi::node_pi, found[i]);
        marker.set_name(kMarker);
        marker.set_value(std::to_string(changed.size()).c_str());
        found[i].parent().remove_child(found[i]);
        changed.push_back(i);
    }
    std::ostringstream printed;
    fragment.print(printed, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::u16string text = Utf8ToU16(printed.str());

    std::u16string out;
    out.reserve(text.size() + 256 * changed.size());
    const std::u16string open = u"<?" + Utf8ToU16(kMarker) + u' ';
    std::size_t from = 0;
    for (std::size_t k = 0; k < changed.size(); ++k) {
        const std::u16string marker = open + Utf8ToU16(std::to_string(k)) + u"?>";
        const std::size_t at = text.find(marker, from);
        if (at == std::u16string::npos)
            return {};
        out.append(text, from, at - from);
        AppendComplementMarkup(out, *model[changed[k]]);
        from = at + marker.size();
    }
    out.append(text, from, std::u16string::npos);
    return out;
}
