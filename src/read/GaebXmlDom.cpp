#include "read/GaebXmlDom.h"

#include "read/GaebCodepage.h"
#include "read/P2Node.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using pugi::xml_node;

// Scratch buffers up to this size are kept from one text to the next.
constexpr std::size_t ScratchKeep = 1 << 20;

struct TStringWriter : pugi::xml_writer {
    std::string& Out;
    explicit TStringWriter(std::string& AOut) : Out(AOut) {}
    void write(const void* Data, std::size_t Size) override { Out.append(static_cast<const char*>(Data), Size); }
};

std::string_view PrefixOf(const char* Name)
{
    const char* colon = std::strchr(Name, ':');
    return colon ? std::string_view(Name, static_cast<std::size_t>(colon - Name)) : std::string_view();
}

// The URI a prefix (empty: the default namespace) is bound to at Node, looking
// at Node and its ancestors; Found tells whether any declaration binds it.
std::string_view ResolvePrefix(xml_node Node, std::string_view Prefix, bool& Found)
{
    std::string attr = Prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(Prefix);
    for (xml_node n = Node; n && n.type() == pugi::node_element; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(attr.c_str())) {
            Found = true;
            return a.value();
        }
    }
    Found = false;
    return {};
}

bool IsPlainName(const char* Name)
{
    return std::strchr(Name, ':') == nullptr;
}

bool IsNamespaceAttribute(const char* Name)
{
    return std::strncmp(Name, "xmlns", 5) == 0 && (Name[5] == '\0' || Name[5] == ':');
}

// Whether the subtree uses any prefixed element or attribute name (namespace
// declarations and the always-bound xml prefix aside).
bool UsesPrefixes(xml_node Top)
{
    xml_node n = Top;
    for (;;) {
        if (n.type() == pugi::node_element) {
            if (!IsPlainName(n.name()))
                return true;
            for (pugi::xml_attribute a : n.attributes())
                if (!IsPlainName(a.name()) && !IsNamespaceAttribute(a.name()) && std::strncmp(a.name(), "xml:", 4) != 0)
                    return true;
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != Top && !n.next_sibling())
            n = n.parent();
        if (n == Top)
            return false;
        n = n.next_sibling();
    }
}

// Rewrites a copy of Source (Copy has the same shape) so that it can stand in
// a document whose default namespace is RootNs. One walk with the prefix
// bindings of the subtree kept on a stack, so deep nesting costs no more than
// wide markup.
void FitToDefaultNamespace(xml_node Source, xml_node Copy, std::string_view RootNs)
{
    struct TBinding {
        std::string_view Prefix, Uri;
        xml_node Owner;    // the element of the subtree that declares it
        int Shadowed = -1; // the binding of the same prefix it hides, or -1
    };
    std::vector<TBinding> scope;                      // innermost last
    std::unordered_map<std::string_view, int> latest; // prefix -> its innermost binding in scope
    struct TOutside {
        bool Found = false;
        std::string_view Uri;
    };
    std::unordered_map<std::string_view, TOutside> above; // bindings above Source, resolved once
    std::vector<std::string_view> outside;                // prefixes bound above Source and used inside

    auto resolve = [&](std::string_view Prefix, bool& FromAbove) -> const std::string_view* {
        auto i = latest.find(Prefix);
        if (i != latest.end()) {
            FromAbove = false;
            return &scope[static_cast<std::size_t>(i->second)].Uri;
        }
        auto [j, added] = above.try_emplace(Prefix);
        if (added)
            j->second.Uri = ResolvePrefix(Source.parent(), Prefix, j->second.Found);
        FromAbove = true;
        return j->second.Found ? &j->second.Uri : nullptr;
    };
    auto use = [&](std::string_view Prefix) {
        if (Prefix.empty() || Prefix == "xml" || Prefix == "xmlns")
            return;
        bool fromAbove = false;
        if (resolve(Prefix, fromAbove) && fromAbove &&
            std::find(outside.begin(), outside.end(), Prefix) == outside.end())
            outside.push_back(Prefix);
    };

    xml_node s = Source;
    xml_node c = Copy;
    for (;;) {
        if (s.type() == pugi::node_element) {
            for (pugi::xml_attribute a : s.attributes()) {
                if (std::strncmp(a.name(), "xmlns:", 6) != 0)
                    continue;
                std::string_view prefix = a.name() + 6;
                auto [i, added] = latest.try_emplace(prefix, -1);
                scope.push_back(TBinding{prefix, a.value(), s, i->second});
                i->second = static_cast<int>(scope.size() - 1);
            }
            std::string_view prefix = PrefixOf(s.name());
            if (!prefix.empty()) {
                bool fromAbove = false;
                const std::string_view* uri = resolve(prefix, fromAbove);
                if (uri && !RootNs.empty() && *uri == RootNs)
                    c.set_name(s.name() + prefix.size() + 1);
                else
                    use(prefix);
            }
            for (pugi::xml_attribute a : s.attributes())
                if (!IsNamespaceAttribute(a.name()))
                    use(PrefixOf(a.name()));
        }
        if (s.first_child()) {
            s = s.first_child();
            c = c.first_child();
            continue;
        }
        // Leaving elements drops the bindings they declared.
        for (;;) {
            while (!scope.empty() && scope.back().Owner == s) {
                const TBinding& b = scope.back();
                if (b.Shadowed < 0)
                    latest.erase(b.Prefix);
                else
                    latest[b.Prefix] = b.Shadowed;
                scope.pop_back();
            }
            if (s == Source || s.next_sibling())
                break;
            s = s.parent();
            c = c.parent();
        }
        if (s == Source)
            break;
        s = s.next_sibling();
        c = c.next_sibling();
    }
    for (std::string_view prefix : outside)
        Copy.append_attribute(("xmlns:" + std::string(prefix)).c_str()).set_value(std::string(above[prefix].Uri).c_str());

    // A default namespace other than the root's, declared above the element, must travel with it.
    if (!Source.attribute("xmlns") && PrefixOf(Source.name()).empty()) {
        bool found = false;
        std::string_view uri = ResolvePrefix(Source.parent(), "", found);
        if (found && uri != RootNs)
            Copy.append_attribute("xmlns").set_value(std::string(uri).c_str());
    }
}

// The markup as UTF-8 first: the parser's own UTF-16 output is much slower
// than printing UTF-8 and widening it here.
void AppendNodeXml(std::u16string& Out, xml_node Node)
{
    thread_local std::string utf8;
    utf8.clear();
    TStringWriter writer(utf8);
    Node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    AppendUtf8(Out, utf8);
    // One huge text must not keep its buffer for the rest of the program.
    if (utf8.capacity() > ScratchKeep)
        std::string().swap(utf8);
}


// Passes the parser's UTF-8 on as the UTF-8 that widening it and encoding it
// again would give: bytes that are no UTF-8 become U+FFFD one by one, as
// AppendUtf8 reads them. The output comes in pieces; each is cut before a byte
// that starts a character, where decoding does not depend on what follows.
class TUtf8Writer : public pugi::xml_writer {
public:
    explicit TUtf8Writer(std::string& AOut) : FOut(AOut) {}
    void write(const void* Data, std::size_t Size) override
    {
        FPending.append(static_cast<const char*>(Data), Size);
        std::size_t cut = FPending.size();
        // A character spanning the end starts at most three bytes before it.
        for (std::size_t i = FPending.size(); i > 0 && i + 4 > FPending.size(); --i)
            if ((static_cast<unsigned char>(FPending[i - 1]) & 0xC0) != 0x80) {
                cut = i - 1;
                break;
            }
        Pass(cut);
    }
    void Finish() { Pass(FPending.size()); }

private:
    void Pass(std::size_t N)
    {
        FWide.clear();
        AppendUtf8(FWide, std::string_view(FPending).substr(0, N));
        AppendU16AsUtf8(FOut, FWide);
        FPending.erase(0, N);
    }

    std::string& FOut;
    std::string FPending; // bytes of a character not complete yet
    std::u16string FWide;
};

} // namespace

void AppendNodeXmlUtf8(std::string& Out, pugi::xml_node_struct* Node)
{
    xml_node n(Node);
    if (!n)
        return;
    TUtf8Writer writer(Out);
    n.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    writer.Finish();
}

std::u16string NamespaceOf(pugi::xml_node_struct* Element)
{
    xml_node n(Element);
    if (!n)
        return {};
    bool found = false;
    std::u16string out;
    AppendUtf8(out, ResolvePrefix(n, PrefixOf(n.name()), found));
    return out;
}

std::string_view LocalName(pugi::xml_node_struct* Node)
{
    const char* name = xml_node(Node).name();
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

bool IsElement(pugi::xml_node_struct* Node)
{
    return Node && xml_node(Node).type() == pugi::node_element;
}

bool IsNamed(pugi::xml_node_struct* Node, std::string_view Name)
{
    if (!IsElement(Node))
        return false;
    // One pass over the name, compared as it is read: the readers ask this of
    // every child they look at, and most names differ in their first letter.
    // A prefix is skipped at its colon, so only the part after the last colon
    // can match in full.
    const auto lower = [](char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C; };
    const char* local = xml_node(Node).name();
    for (;;) {
        std::size_t i = 0;
        while (i < Name.size() && local[i] != '\0' && local[i] != ':' && lower(local[i]) == lower(Name[i]))
            ++i;
        if (i == Name.size() && local[i] == '\0')
            return true;
        const char* colon = std::strchr(local + i, ':');
        if (!colon)
            return false;
        local = colon + 1;
    }
}

pugi::xml_node_struct* FindChild(pugi::xml_node_struct* Node, std::string_view Name)
{
    if (!Node)
        return nullptr;
    for (xml_node c = xml_node(Node).first_child(); c; c = c.next_sibling())
        if (IsNamed(c.internal_object(), Name))
            return c.internal_object();
    return nullptr;
}

std::u16string NodeText(pugi::xml_node_struct* Node)
{
    std::u16string out;
    xml_node top(Node);
    if (!top)
        return out;
    xml_node n = top;
    for (;;) {
        // An element's own value is the leading text that the parser keeps in it.
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata || n.type() == pugi::node_element)
            AppendUtf8(out, n.value());
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != top && !n.next_sibling())
            n = n.parent();
        if (n == top)
            return out;
        n = n.next_sibling();
    }
}

std::u16string ChildText(pugi::xml_node_struct* Node, std::string_view Name)
{
    return Trim(NodeText(FindChild(Node, Name)));
}

std::u16string AttrText(pugi::xml_node_struct* Element, std::string_view Name)
{
    if (!Element)
        return {};
    pugi::xml_attribute a = xml_node(Element).attribute(std::string(Name).c_str());
    if (!a)
        return {};
    std::u16string out;
    AppendUtf8(out, a.value());
    // Trimmed in place: an attribute may be as long as the file.
    std::u16string_view t = TrimView(out);
    if (t.size() != out.size()) {
        const std::size_t from = static_cast<std::size_t>(t.data() - out.data());
        out.erase(from + t.size());
        out.erase(0, from);
    }
    return out;
}

std::u16string NodeXml(pugi::xml_node_struct* Node, bool FitNamespaces)
{
    std::u16string out;
    xml_node n(Node);
    if (!n)
        return out;
    if (!FitNamespaces) {
        AppendNodeXml(out, n);
        return out;
    }
    xml_node root = n;
    while (root.parent() && root.parent().type() == pugi::node_element)
        root = root.parent();
    bool found = false;
    std::string_view rootNs = ResolvePrefix(root, PrefixOf(root.name()), found);

    bool foreignDefault = false;
    if (n.type() == pugi::node_element && !n.attribute("xmlns") && PrefixOf(n.name()).empty()) {
        std::string_view uri = ResolvePrefix(n.parent(), "", found);
        foreignDefault = found && uri != rootNs;
    }
    if (!foreignDefault && !UsesPrefixes(n)) {
        AppendNodeXml(out, n);
        return out;
    }
    pugi::xml_document scratch;
    xml_node copy = scratch.append_copy(n);
    FitToDefaultNamespace(n, copy, rootNs);
    AppendNodeXml(out, copy);
    return out;
}

