/*
 * Validates a GAEB DA XML file against the official XSD that its root namespace names, and turns
 * libxml2's validation errors into German schema findings. CheckXmlSchema parses the bytes with
 * libxml2 and uses SchemaFileFor to pick the schema file from the user's folder. It then
 * validates, passing each error through CollectError. CollectError rewrites the message with
 * GermanSchemaMessage and attaches the OZ that OZAround rebuilds from the offending node and the
 * document's OZ widths. CheckXmlSchema sets libxml2's process-wide error handler and entity
 * loader, and resets the error handler before every return.
 */
#include "check/XsdCheck.h"

#include "read/GaebCodepage.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <regex>

namespace {

// Local helpers over libxml2 nodes.
bool NameIs(const xmlNode* N, const char* Name)
{
    return N && N->type == XML_ELEMENT_NODE && xmlStrcmp(N->name, reinterpret_cast<const xmlChar*>(Name)) == 0;
}

std::u16string Attr(const xmlNode* N, const char* Name)
{
    // xmlGetNoNsProp hands back a copy that the caller must release with xmlFree. A missing
    // attribute gives an empty string.
    xmlChar* v = xmlGetNoNsProp(const_cast<xmlNode*>(N), reinterpret_cast<const xmlChar*>(Name));
    if (!v)
        return {};
    std::u16string s = Trim(Utf8ToU16(reinterpret_cast<const char*>(v)));
    xmlFree(v);
    return s;
}

std::u16string Padded(const std::u16string& Part, int Width)
{
    // Empty, non-numeric or already wide enough parts stay as they are, so a width of 0 leaves
    // every part unpadded.
    if (Part.empty() || static_cast<int>(Part.size()) >= Width || !AllDigits(Part))
        return Part;
    return std::u16string(static_cast<std::size_t>(Width) - Part.size(), u'0') + Part;
}

// The OZ of the range or position around Node, formed as the reader forms it:
// the RNoPart of each enclosing BoQCtgy padded to its level's width, then the
// item's RNoPart padded to the item width and its RNoIndex.
std::u16string OZAround(const xmlNode* Node, const TGaebDoc* Doc)
{
    // Walking from the node up to the root, the first Item met before any BoQCtgy is the item.
    // Each BoQCtgy is put in front, so ranges end up outermost first.
    const xmlNode* item = nullptr;
    std::vector<const xmlNode*> ranges;
    for (const xmlNode* n = Node; n; n = n->parent) {
        if (!item && ranges.empty() && NameIs(n, "Item"))
            item = n;
        else if (NameIs(n, "BoQCtgy"))
            ranges.insert(ranges.begin(), n);
    }
    if (!item && ranges.empty())
        return {};
    // Example with Lens {2,2,4}, ranges "1" and "3", and item "7" with index "a". The ranges give
    // "01" and "03" from lens[0] and lens[1]. The item is padded by the last width and gives
    // "0007a", so the OZ is "01.03.0007a".
    const std::vector<int> noLens;
    const std::vector<int>& lens = Doc ? Doc->Lens : noLens;
    std::u16string oz;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // The last entry of Lens is the item width, so a range level only gets a width when a
        // later entry exists. Deeper levels stay unpadded.
        const int width = i + 1 < lens.size() ? lens[i] : 0;
        const std::u16string part = Padded(Attr(ranges[i], "RNoPart"), width);
        oz += (oz.empty() || part.empty() ? u"" : u".") + part;
    }
    if (item) {
        const std::u16string part = Padded(Attr(item, "RNoPart"), lens.empty() ? 0 : lens.back()) + Attr(item, "RNoIndex");
        oz += (oz.empty() || part.empty() ? u"" : u".") + part;
    }
    return oz;
}

// libxml2's messages in German where their form is known: "Element 'X':
// This element is not expected. Expected is ( A, B )." becomes " in <X>: Das
// Element steht hier nicht an seinem Platz; erwartet: A, B." Others keep
// libxml2's wording behind the element's name.
std::string GermanSchemaMessage(const std::string& Msg)
{
    // Group 1 is the element and group 2 the optional attribute. The rest of the message, group 3,
    // is matched against the rules below. A message without this head keeps libxml2's text whole.
    static const std::regex head("^Element '([^']*)'(?:, attribute '([^']*)')?: (.*)$");
    std::smatch m;
    if (!std::regex_match(Msg, m, head))
        return ": " + Msg;
    std::string where = " in <" + m[1].str() + ">";
    if (m[2].matched)
        where += ", Attribut " + m[2].str();
    const std::string rest = m[3].str();
    struct TRule {
        std::regex Pattern;
        const char* German;
    };
    // Each pattern must match the whole rest of the message. The first match is rewritten with
    // regex_replace, so $1 and $2 in the German text take the captured names, lengths or values.
    static const TRule rules[] = {
        {std::regex(R"re(^This element is not expected\. Expected is (?:one of )?\( (.*) \)\.$)re"),
         "Das Element steht hier nicht an seinem Platz; erwartet: $1."},
        {std::regex(R"re(^This element is not expected\.$)re"), "Das Element ist hier nicht vorgesehen."},
        {std::regex(R"re(^Missing child element\(s\)\. Expected is (?:one of )?\( (.*) \)\.$)re"),
         "Es fehlt ein Unterelement; erwartet: $1."},
        {std::regex(R"re(^The attribute '([^']*)' is required but missing\.$)re"), "Das Pflichtattribut $1 fehlt."},
        {std::regex(R"re(^The attribute '([^']*)' is not allowed\.$)re"), "Das Attribut $1 ist hier nicht erlaubt."},
        {std::regex(R"re(^\[facet 'maxLength'\] The value has a length of '(\d+)'; this exceeds the allowed maximum length of '(\d+)'\.$)re"),
         "Der Wert hat $1 Zeichen, erlaubt sind höchstens $2."},
        {std::regex(R"re(^\[facet 'minLength'\] The value has a length of '(\d+)'; this underruns the allowed minimum length of '(\d+)'\.$)re"),
         "Der Wert hat $1 Zeichen, verlangt sind mindestens $2."},
        {std::regex(R"re(^\[facet 'enumeration'\] The value '([^']*)' is not an element of the set \{(.*)\}\.$)re"),
         "Der Wert '$1' ist nicht zulässig; erlaubt: $2."},
        {std::regex(R"re(^\[facet 'pattern'\] The value '([^']*)' is not accepted by the pattern '([^']*)'\.$)re"),
         "Der Wert '$1' hat nicht die vorgeschriebene Form ($2)."},
        {std::regex(R"re(^\[facet 'totalDigits'\] The value '([^']*)' has more digits than are allowed \('(\d+)'\)\.$)re"),
         "Der Wert $1 hat mehr Stellen als erlaubt ($2)."},
        {std::regex(R"re(^\[facet 'fractionDigits'\] The value '([^']*)' has more fractional digits than are allowed \('(\d+)'\)\.$)re"),
         "Der Wert $1 hat mehr Nachkommastellen als erlaubt ($2)."},
        {std::regex(R"re(^'([^']*)' is not a valid value of the (?:local |list |union )?(?:atomic )?type '([^']*)'\.$)re"),
         "'$1' ist kein gültiger Wert des Typs $2."},
        {std::regex(R"re(^Element content is not allowed, because the content type is a simple type definition\.$)re"),
         "Das Element darf nur Text enthalten, keine Unterelemente."},
        {std::regex(R"re(^Character content other than whitespace is not allowed because the content type is 'element-only'\.$)re"),
         "Das Element darf keinen Text enthalten, nur Unterelemente."},
        {std::regex(R"re(^No matching global declaration available for the validation root\.$)re"),
         "Das Wurzelelement ist im Schema nicht bekannt."},
    };
    for (const TRule& r : rules)
        if (std::regex_match(rest, r.Pattern))
            return where + ": " + std::regex_replace(rest, r.Pattern, r.German);
    return where + ": " + rest;
}

// Handed to libxml2 as the callback context: findings go to Out, and Doc supplies the OZ widths.
// Doc may be null.
struct TErrorSink {
    TFindings* Out;
    const TGaebDoc* Doc;
};

// Called by libxml2 once per validation error, while xmlSchemaValidateDoc runs.
void CollectError(void* Ctx, xmlErrorPtr E)
{
    auto* sink = static_cast<TErrorSink*>(Ctx);
    if (!E || !E->message)
        return;
    std::string msg = E->message;
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
        msg.pop_back();
    // libxml2 names elements with their namespace in braces; the namespace
    // is the file's own and only lengthens the sentence.
    static const std::regex ns("[{]http://www\\.gaeb\\.de/[^}]*[}]");
    msg = std::regex_replace(msg, ns, "");
    TFinding f;
    // Only libxml2 warnings become Warnung; errors and fatal errors both become Fehler.
    f.Severity = E->level == XML_ERR_WARNING ? TSeverity::Warnung : TSeverity::Fehler;
    f.Area = TCheckArea::Schema;
    f.Line = E->line;
    f.OZ = OZAround(static_cast<const xmlNode*>(E->node), sink->Doc);
    // Nothing may be thrown through libxml2's C frames.
    try {
        f.Text = u"Schemafehler" + Utf8ToU16(GermanSchemaMessage(msg));
        sink->Out->push_back(std::move(f));
    } catch (...) {
    }
    return;
    sink->Out->push_back(std::move(f));
}

// Installed while the file is parsed, so that parse errors are neither printed nor collected. A
// file that is not well-formed gets a single finding instead.
void IgnoreError(void*, xmlErrorPtr)
{
}

std::u16string RootNamespace(const xmlDoc* Doc)
{
    const xmlNode* root = xmlDocGetRootElement(const_cast<xmlDoc*>(Doc));
    if (!root || !root->ns || !root->ns->href)
        return {};
    return Utf8ToU16(reinterpret_cast<const char*>(root->ns->href));
}

} // namespace

// Example: namespace ".../GAEB_DA_XML/DA86/3.3" gives the prefix "GAEB_DA_XML_86_3.3_". An empty
// XsdDir or any other namespace gives an empty result.
std::string SchemaFileFor(const std::u16string& Namespace, const std::string& XsdDir)
{
    static const std::regex pattern("^http://www\\.gaeb\\.de/GAEB_DA_XML/DA(\\d\\d)/(\\d+\\.\\d+)$");
    std::smatch m;
    const std::string ns = U16ToUtf8(Namespace);
    if (XsdDir.empty() || !std::regex_match(ns, m, pattern))
        return {};
    const std::string prefix = "GAEB_DA_XML_" + m[1].str() + "_" + m[2].str() + "_";
    // The version subfolder is searched before the folder itself. A missing folder only sets ec
    // and yields no entries.
    for (const std::filesystem::path& dir : {std::filesystem::path(XsdDir) / m[2].str(), std::filesystem::path(XsdDir)}) {
        std::error_code ec;
        std::string best;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            const std::string name = e.path().filename().string();
            // The newest edition when a folder holds several.
            if (name.starts_with(prefix) && name.ends_with(".xsd") && e.path().string() > best)
                best = e.path().string();
        }
        if (!best.empty())
            return best;
    }
    return {};
}

// Every outcome is returned as findings. A file that is not well-formed gives a Fehler, an unknown
// schema a Hinweis, and a schema that will not load a Warnung. The schema's own errors each become
// a finding.
TFindings CheckXmlSchema(const TBytes& Xml, const std::string& XsdDir, const TGaebDoc* Doc)
{
    TFindings out;
    // The external entity loader set here stays in place for the whole process. The error function
    // is set for this call only.
    xmlInitParser();
    // Neither schema nor file may fetch anything from the network.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR | XML_PARSE_HUGE;
    // The whole file is parsed again by libxml2, which keeps line numbers.
    xmlSetStructuredErrorFunc(nullptr, IgnoreError);
    // Parse errors are suppressed here and not collected. Only the last error's line is read
    // afterwards, and only if parsing fails.
    xmlDoc* doc = xmlReadMemory(Xml.data(), static_cast<int>(Xml.size()), "angebot.xml", nullptr, kParseOptions);
    if (!doc) {
        const xmlError* e = xmlGetLastError();
        out.push_back({TSeverity::Fehler, TCheckArea::Schema, {}, e ? e->line : 0,
            u"Die Datei ist kein wohlgeformtes XML und lässt sich nicht gegen das Schema prüfen."});
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        return out;
    }
    const std::u16string ns = RootNamespace(doc);
    // The schema is chosen by the file's own root namespace, so a DA 84 file is checked against
    // the DA 84 schema of its version.
    const std::string xsd = SchemaFileFor(ns, XsdDir);
    if (xsd.empty()) {
        out.push_back({TSeverity::Hinweis, TCheckArea::Schema, {}, 0,
            u"Kein Schema für den Namensraum \u201E" + ns + u"\u201C im Ordner \u201E" + Utf8ToU16(XsdDir) +
                u"\u201C; die Schemaprüfung entfällt."});
        xmlFreeDoc(doc);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        return out;
    }
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.c_str());
    // The parser context is freed whether or not the schema parsed. The schema itself is freed
    // after validation.
    xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
    if (parser)
        xmlSchemaFreeParserCtxt(parser);
    if (!schema) {
        out.push_back({TSeverity::Warnung, TCheckArea::Schema, {}, 0,
            u"Das Schema \u201E" + Utf8ToU16(xsd) + u"\u201C ließ sich nicht laden; die Schemaprüfung entfällt."});
        xmlFreeDoc(doc);
        xmlSetStructuredErrorFunc(nullptr, nullptr);
        return out;
    }
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    TErrorSink sink{&out, Doc};
    // Validation errors go to CollectError with the sink. The error function set for parsing keeps
    // catching any other libxml2 messages until it is reset.
    xmlSchemaSetValidStructuredErrors(valid, CollectError, &sink);
    xmlSchemaValidateDoc(valid, doc);
    // The validation context is freed before the schema it uses, and the document last.
    xmlSchemaFreeValidCtxt(valid);
    xmlSchemaFree(schema);
    xmlFreeDoc(doc);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return out;
}
