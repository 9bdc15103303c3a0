// Reading a GAEB DA XML file into the DOM: encodings and parse errors.

#include "read/GaebXmlDom.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebCodepage.h"
#include "read/GaebXmlRepair.h"
#include "read/P2Node.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

using pugi::xml_node;

// The parsed document together with the text it was parsed from in place:
// the nodes point into that text.
struct TParsedXml {
    TBytes Text;
    pugi::xml_document Doc;
};

enum class TSourceEncoding {
    Utf8,    // also ASCII and files without declaration
    Utf16Le, // by byte order mark or by the zero bytes of the first character
    Utf16Be,
    Latin1,  // own table
    Cp1252,  // own table, as everywhere in the system
    Named,   // any other declared encoding, decoded through iconv
};

bool StartsWithBytes(std::string_view S, std::string_view Prefix)
{
    return S.substr(0, Prefix.size()) == Prefix;
}

bool IsXmlSpace(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

// The value of the encoding pseudo-attribute of an XML declaration at the
// start of single-byte text, or empty.
std::string_view DeclaredEncoding(std::string_view Text)
{
    if (!StartsWithBytes(Text, "<?xml"))
        return {};
    std::string_view decl = Text.substr(0, Text.find("?>"));
    std::size_t p = decl.find("encoding");
    if (p == std::string_view::npos)
        return {};
    p += 8;
    while (p < decl.size() && IsXmlSpace(decl[p]))
        ++p;
    if (p >= decl.size() || decl[p] != '=')
        return {};
    ++p;
    while (p < decl.size() && IsXmlSpace(decl[p]))
        ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\''))
        return {};
    char quote = decl[p++];
    std::size_t e = decl.find(quote, p);
    if (e == std::string_view::npos)
        return {};
    return decl.substr(p, e - p);
}

bool IsOneOf(std::string_view Name, std::initializer_list<std::string_view> Names)
{
    for (std::string_view n : Names)
        if (SameTextAscii(Name, n))
            return true;
    return false;
}

// An XML encoding name: a letter, then letters, digits, ".", "_" and "-".
// Nothing else reaches iconv, whose names may carry options after "//".
bool IsEncodingName(std::string_view Name)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (Name.empty() || Name.size() > 64 || !letter(Name[0]))
        return false;
    for (char c : Name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

TSourceEncoding DetectEncoding(std::string_view Bytes, std::size_t& Skip, std::string_view& Name)
{
    Skip = 0;
    Name = {};
    if (StartsWithBytes(Bytes, "\xEF\xBB\xBF")) {
        Skip = 3;
        return TSourceEncoding::Utf8;
    }
    if (StartsWithBytes(Bytes, "\xFF\xFE")) {
        Skip = 2;
        return TSourceEncoding::Utf16Le;
    }
    if (StartsWithBytes(Bytes, "\xFE\xFF")) {
        Skip = 2;
        return TSourceEncoding::Utf16Be;
    }
    // Without a byte order mark UTF-16 shows in the first character, which
    // is ASCII ("<" or a blank): one of its two bytes is zero.
    if (Bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(Bytes[0]);
        const auto b1 = static_cast<unsigned char>(Bytes[1]);
        if (b0 != 0 && b0 < 0x80 && b1 == 0)
            return TSourceEncoding::Utf16Le;
        if (b0 == 0 && b1 != 0 && b1 < 0x80)
            return TSourceEncoding::Utf16Be;
    }
    Name = DeclaredEncoding(Bytes);
    if (Name.empty() || IsOneOf(Name, {"utf-8", "utf8", "us-ascii", "ascii"}))
        return TSourceEncoding::Utf8;
    // Single bytes under a UTF-16 declaration: a program wrote its text as
    // UTF-8 and kept the declaration of the string it came from.
    if (IsOneOf(Name, {"utf-16", "utf-16le", "utf-16be", "utf16", "ucs-2", "iso-10646-ucs-2", "unicode"}))
        return TSourceEncoding::Utf8;
    if (IsOneOf(Name, {"windows-1252", "cp1252", "x-cp1252"}))
        return TSourceEncoding::Cp1252;
    if (IsOneOf(Name, {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1"}))
        return TSourceEncoding::Latin1;
    return TSourceEncoding::Named;
}

std::u16string DecodeUtf16(std::string_view Bytes, bool BigEndian)
{
    std::u16string out;
    out.reserve(Bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < Bytes.size(); i += 2) {
        auto b0 = static_cast<unsigned char>(Bytes[i]);
        auto b1 = static_cast<unsigned char>(Bytes[i + 1]);
        out += static_cast<char16_t>(BigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    }
    return out;
}

// An encoding name as it may appear in a message: printable ASCII, cut short.
std::string ShownName(std::string_view Name)
{
    std::string out;
    for (char c : Name.substr(0, 40))
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (Name.size() > 40)
        out += "...";
    return out;
}

// Where the first byte that is not part of a UTF-8 character stands, and
// whether the text holds any character of more than one byte.
struct TUtf8Check {
    std::size_t FirstBad = std::string_view::npos;
    std::size_t FirstMultibyte = std::string_view::npos;
};

// Length of the well-formed UTF-8 sequence at S[I], or 0.
std::size_t Utf8SequenceAt(std::string_view S, std::size_t I)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(S[I + k]); };
    const unsigned char c = b(0);
    const auto cont = [&](std::size_t k, unsigned char Lo, unsigned char Hi) {
        return I + k < S.size() && b(k) >= Lo && b(k) <= Hi;
    };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // No overlong forms, no surrogates.
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

TUtf8Check CheckUtf8(std::string_view S)
{
    TUtf8Check check;
    std::size_t i = 0;
    while (i < S.size()) {
        // ASCII, the bulk of any GAEB file, eight bytes at a time.
        if (S.size() - i >= 8) {
            std::uint64_t block;
            std::memcpy(&block, S.data() + i, 8);
            if ((block & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(S[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = Utf8SequenceAt(S, i);
        if (len == 0) {
            if (check.FirstBad == std::string_view::npos)
                check.FirstBad = i;
            ++i;
        } else {
            if (check.FirstMultibyte == std::string_view::npos)
                check.FirstMultibyte = i;
            i += len;
        }
        if (check.FirstBad != std::string_view::npos && check.FirstMultibyte != std::string_view::npos)
            break;
    }
    return check;
}

// The file's text as UTF-8 without byte order mark. The declaration may still
// name another encoding; the parser is told the encoding and ignores it.
// UTF-8 files are passed on as read, without a copy. A file that should be
// UTF-8 but holds bytes that are not (an exporter wrote Windows-1252 under a
// UTF-8 declaration) is read as Windows-1252 and Warnings learns so; one that
// mixes both cannot be read safely and is refused.
TBytes TextAsUtf8(TBytes Bytes, const std::string& FileName, std::vector<std::u16string>* Warnings)
{
    std::size_t skip = 0;
    std::string_view name;
    switch (DetectEncoding(Bytes, skip, name)) {
    case TSourceEncoding::Utf8: {
        const TUtf8Check check = CheckUtf8(std::string_view(Bytes).substr(skip));
        if (check.FirstBad == std::string_view::npos) {
            Bytes.erase(0, skip);
            return Bytes;
        }
        const std::string bad = std::to_string(check.FirstBad + skip);
        if (check.FirstMultibyte != std::string_view::npos)
            throw EGaebError("Die Datei \"" + FileName + "\" ist nicht einheitlich kodiert: das Byte an Stelle " + bad +
                             " (ab 0 gezählt) ist kein UTF-8, das an Stelle " +
                             std::to_string(check.FirstMultibyte + skip) +
                             " beginnt ein UTF-8-Zeichen. Sie wird nicht gelesen, damit keine Zeichen verfälscht werden.");
        if (Warnings)
            Warnings->push_back(u"Die Datei ist nicht gültig als UTF-8 kodiert (erstes fremdes Byte an Stelle " +
                                Utf8ToU16(bad) + u", ab 0 gezählt) und wurde als Windows-1252 gelesen; "
                                u"Umlaute und Sonderzeichen bitte prüfen.");
        return U16ToUtf8(Cp1252ToString(std::string_view(Bytes).substr(skip)));
    }
    case TSourceEncoding::Utf16Le:
        return U16ToUtf8(DecodeUtf16(std::string_view(Bytes).substr(skip), false));
    case TSourceEncoding::Utf16Be:
        return U16ToUtf8(DecodeUtf16(std::string_view(Bytes).substr(skip), true));
    case TSourceEncoding::Latin1: {
        std::u16string s(Bytes.size(), u'\0');
        for (std::size_t i = 0; i < Bytes.size(); ++i)
            s[i] = static_cast<unsigned char>(Bytes[i]);
        return U16ToUtf8(s);
    }
    case TSourceEncoding::Cp1252:
        return U16ToUtf8(Cp1252ToString(Bytes));
    case TSourceEncoding::Named: {
        const std::string encoding(name);
        TBytes text;
        text.reserve(Bytes.size() + Bytes.size() / 4);
        if (!IsEncodingName(encoding) || !AppendNamedEncodingAsUtf8(text, Bytes, encoding))
            throw EGaebError("Unbekannte Zeichenkodierung \"" + ShownName(encoding) + "\" in der XML-Deklaration der Datei \"" +
                             FileName + "\".");
        return text;
    }
    }
    return Bytes;
}

std::string ParseProblem(pugi::xml_parse_status Status)
{
    switch (Status) {
    case pugi::status_out_of_memory: return "nicht genügend Arbeitsspeicher";
    case pugi::status_unrecognized_tag: return "unbekanntes Tag";
    case pugi::status_bad_pi: return "fehlerhafte Verarbeitungsanweisung oder XML-Deklaration";
    case pugi::status_bad_comment: return "fehlerhafter Kommentar";
    case pugi::status_bad_cdata: return "fehlerhafter CDATA-Abschnitt";
    case pugi::status_bad_doctype: return "fehlerhafte Dokumenttypdeklaration";
    case pugi::status_bad_pcdata: return "fehlerhafter Text";
    case pugi::status_bad_start_element: return "fehlerhaftes Start-Tag";
    case pugi::status_bad_attribute: return "fehlerhaftes Attribut";
    case pugi::status_bad_end_element: return "fehlerhaftes End-Tag";
    case pugi::status_end_element_mismatch: return "End-Tag passt nicht zum Start-Tag";
    case pugi::status_no_document_element: return "kein Wurzelelement";
    default: return "fehlerhaftes XML";
    }
}

// Line and column (both from 1, columns in characters) of a byte offset in
// UTF-8 text. CR LF, CR and LF each end a line.
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view Text, std::size_t Offset)
{
    if (Offset > Text.size())
        Offset = Text.size();
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < Offset; ++i) {
        char c = Text[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= Text.size() || Text[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

[[noreturn]] void FailNotWellFormed(const std::string& FileName, const std::string& Problem, std::size_t Offset)
{
    // The parser rewrites the text in place, so positions are counted in a fresh copy.
    TBytes pristine = TextAsUtf8(ReadWholeFile(FileName), FileName, nullptr);
    RepairXmlText(pristine, nullptr);
    auto [line, column] = LineAndColumn(pristine, Offset);
    throw EGaebError("Die Datei \"" + FileName + "\" ist keine wohlgeformte XML-Datei: " + Problem + " (Zeile " +
                     std::to_string(line) + ", Spalte " + std::to_string(column) + ").");
}

bool IsPlainName(const char* Name)
{
    return std::strchr(Name, ':') == nullptr;
}

} // namespace

std::shared_ptr<pugi::xml_document> ParseXmlFile(const std::string& FileName, bool& NamespacesBelowRoot,
    std::vector<std::u16string>* Warnings)
{
    auto parsed = std::make_shared<TParsedXml>();
    parsed->Text = TextAsUtf8(ReadWholeFile(FileName), FileName, Warnings);
    RepairXmlText(parsed->Text, Warnings);
    // Counted before the parser rewrites the text in place.
    std::size_t declarations = 0;
    const std::string_view text = parsed->Text;
    for (std::size_t p = text.find("xmlns"); p != std::string_view::npos; p = text.find("xmlns", p + 5))
        ++declarations;

    // Leading text is kept in its element (parse_embed_pcdata) rather than in a node of
    // its own: most elements of a GAEB file hold just one text, so this saves a node each.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi |
                             pugi::parse_embed_pcdata;
    pugi::xml_parse_result result =
        parsed->Doc.load_buffer_inplace(parsed->Text.data(), parsed->Text.size(), options, pugi::encoding_utf8);
    if (!result)
        FailNotWellFormed(FileName, ParseProblem(result.status), static_cast<std::size_t>(result.offset));
    int elements = 0;
    for (xml_node n = parsed->Doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && ++elements == 2) {
            std::ptrdiff_t at = n.offset_debug();
            FailNotWellFormed(FileName, "mehr als ein Wurzelelement", at > 0 ? static_cast<std::size_t>(at - 1) : 0);
        }
    }
    xml_node root = parsed->Doc.document_element();
    NamespacesBelowRoot = !IsPlainName(root.name()) || declarations != (root.attribute("xmlns") ? 1u : 0u);
    return std::shared_ptr<pugi::xml_document>(parsed, &parsed->Doc);
}

pugi::xml_node_struct* RootElement(const pugi::xml_document& Doc)
{
    return Doc.document_element().internal_object();
}
