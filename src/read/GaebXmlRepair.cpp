/*
 * Scans the UTF-8 text of an XML file once, front to back, and mends the faults listed at
 * RepairXmlText before the parser sees them. Run walks text and tags, handing each reference to
 * Reference and each start tag to StartTag (which passes attribute values to AttributeValue); each
 * returns the position after what it read. Repairs go through Replace, which builds FOut only from
 * the first change on, so an unchanged text is never copied. Every repair is counted by Note under
 * a key, and Report turns those counts into German warning sentences that carry the first line
 * number.
 */
#include "read/GaebXmlRepair.h"

#include "model/NumberFormat.h"
#include "read/GaebCodepage.h"

#include <algorithm>
#include <string_view>

namespace {

// One entry of kHtmlNames: the name found between & and ;, and the code point written in its place
// as UTF-8.
struct TNamedChar {
    std::string_view Name;
    char32_t Code;
};

// The HTML character names that exporters write into XML texts: all of
// Latin-1 and the typographic and technical signs of German LVs. HTML names
// are case-sensitive.
constexpr TNamedChar kHtmlNames[] = {
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164}, {"yen", 165},
    {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169}, {"ordf", 170}, {"laquo", 171}, {"not", 172},
    {"shy", 173}, {"reg", 174}, {"macr", 175}, {"deg", 176}, {"plusmn", 177}, {"sup2", 178}, {"sup3", 179},
    {"acute", 180}, {"micro", 181}, {"para", 182}, {"middot", 183}, {"cedil", 184}, {"sup1", 185},
    {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189}, {"frac34", 190}, {"iquest", 191},
    {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194}, {"Atilde", 195}, {"Auml", 196}, {"Aring", 197},
    {"AElig", 198}, {"Ccedil", 199}, {"Egrave", 200}, {"Eacute", 201}, {"Ecirc", 202}, {"Euml", 203},
    {"Igrave", 204}, {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207}, {"ETH", 208}, {"Ntilde", 209},
    {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213}, {"Ouml", 214}, {"times", 215},
    {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219}, {"Uuml", 220}, {"Yacute", 221},
    {"THORN", 222}, {"szlig", 223}, {"agrave", 224}, {"aacute", 225}, {"acirc", 226}, {"atilde", 227},
    {"auml", 228}, {"aring", 229}, {"aelig", 230}, {"ccedil", 231}, {"egrave", 232}, {"eacute", 233},
    {"ecirc", 234}, {"euml", 235}, {"igrave", 236}, {"iacute", 237}, {"icirc", 238}, {"iuml", 239},
    {"eth", 240}, {"ntilde", 241}, {"ograve", 242}, {"oacute", 243}, {"ocirc", 244}, {"otilde", 245},
    {"ouml", 246}, {"divide", 247}, {"oslash", 248}, {"ugrave", 249}, {"uacute", 250}, {"ucirc", 251},
    {"uuml", 252}, {"yacute", 253}, {"thorn", 254}, {"yuml", 255},
    {"OElig", 0x152}, {"oelig", 0x153}, {"Scaron", 0x160}, {"scaron", 0x161}, {"Yuml", 0x178},
    {"fnof", 0x192}, {"circ", 0x2C6}, {"tilde", 0x2DC},
    {"Delta", 0x394}, {"Sigma", 0x3A3}, {"Phi", 0x3A6}, {"Omega", 0x3A9}, {"alpha", 0x3B1}, {"beta", 0x3B2},
    {"gamma", 0x3B3}, {"delta", 0x3B4}, {"epsilon", 0x3B5}, {"lambda", 0x3BB}, {"mu", 0x3BC}, {"pi", 0x3C0},
    {"rho", 0x3C1}, {"sigma", 0x3C3}, {"tau", 0x3C4}, {"phi", 0x3C6}, {"omega", 0x3C9},
    {"ensp", 0x2002}, {"emsp", 0x2003}, {"thinsp", 0x2009}, {"zwnj", 0x200C}, {"zwj", 0x200D},
    {"lrm", 0x200E}, {"rlm", 0x200F}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018},
    {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E},
    {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022}, {"hellip", 0x2026}, {"permil", 0x2030},
    {"prime", 0x2032}, {"Prime", 0x2033}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC},
    {"trade", 0x2122}, {"larr", 0x2190}, {"uarr", 0x2191}, {"rarr", 0x2192}, {"darr", 0x2193},
    {"harr", 0x2194}, {"sum", 0x2211}, {"minus", 0x2212}, {"radic", 0x221A}, {"infin", 0x221E},
    {"asymp", 0x2248}, {"ne", 0x2260}, {"le", 0x2264}, {"ge", 0x2265}, {"empty", 0x2205},
};

bool IsXmlSpace(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

bool IsAsciiLetter(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

bool IsAsciiDigit(char C)
{
    return C >= '0' && C <= '9';
}

// Gives 0 to 15 for a hex digit of either case and -1 for any other character, so callers use it
// both as a test and as a value.
int HexDigit(char C)
{
    if (IsAsciiDigit(C))
        return C - '0';
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1;
}

// Looser than XML's name-start rule: any byte of 0x80 or above counts, so the UTF-8 lead byte of a
// non-ASCII element name opens a tag.
bool IsNameStart(char C)
{
    return IsAsciiLetter(C) || C == '_' || C == ':' || static_cast<unsigned char>(C) >= 0x80;
}

// A character XML 1.0 lets a document hold.
bool IsXmlChar(char32_t C)
{
    // Surrogates D800 to DFFF, FFFE and FFFF fall outside every range, so Reference drops a
    // character reference to them.
    return C == 9 || C == 10 || C == 13 || (C >= 0x20 && C <= 0xD7FF) || (C >= 0xE000 && C <= 0xFFFD) ||
           (C >= 0x10000 && C <= 0x10FFFF);
}

// Encodes one code point as 1 to 4 UTF-8 bytes; e.g. 0x20AC (euro) is below 0x10000, so it takes
// three bytes: E2, 82, AC.
std::string Utf8Of(char32_t C)
{
    std::string out;
    if (C < 0x80) {
        out += static_cast<char>(C);
    } else if (C < 0x800) {
        out += static_cast<char>(0xC0 | (C >> 6));
        out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        out += static_cast<char>(0xE0 | (C >> 12));
        out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (C >> 18));
        out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (C & 0x3F));
    }
    return out;
}

// Longest reference name looked at; HTML's longest is shorter.
constexpr std::size_t kMaxRefName = 32;
// Characters of text after the root element a warning quotes.
constexpr std::size_t kQuotedChars = 40;
// Kinds of repair named one by one; a hostile file may hold any number of
// different names, the rest are counted together.
constexpr std::size_t kNamedKinds = 50;

// Holds one pass over one text. FIn is only a view, so the string given to the constructor must
// outlive the repairer and stay unchanged until Take.
class TRepairer {
public:
    explicit TRepairer(std::string_view Text) : FIn(Text) {}

    void Run();
    bool Changed() const { return FChanged; }
    // The mended text; only when Changed.
    std::string Take();
    void Report(std::vector<std::u16string>& Out) const;

private:
    // One kind of repair: Key groups repairs of the same kind and name, Text is the sentence made
    // for the first of them, Count is how many there were and Line is where the first one was.
    struct TNote {
        std::string Key;
        std::u16string Text;
        std::size_t Count = 0;
        std::size_t Line = 0;
    };

    void Replace(std::size_t From, std::size_t To, std::string_view With);
    // Counts a repair of the kind Key at At; Text (called for the first one
    // only) says what was done.
    template <typename TText>
    void Note(std::string_view Key, std::size_t At, TText Text);
    std::size_t LineOf(std::size_t At);
    std::size_t SkipPast(std::size_t From, std::string_view End) const;
    std::size_t SkipDoctype(std::size_t From) const;
    // Both return the position after what they read.
    std::size_t Reference(std::size_t At);
    std::size_t StartTag(std::size_t At, bool& Empty);
    std::size_t AttributeValue(std::size_t From, std::size_t To);

    std::string_view FIn;
    std::string FOut;
    bool FChanged = false;
    std::size_t FCopied = 0;  // FIn is in FOut up to here
    std::size_t FLineAt = 0;  // LineOf counted up to here
    std::size_t FLine = 1;
    std::vector<TNote> FNotes;
    TNote FMore; // the repairs beyond kNamedKinds kinds
    std::vector<std::string_view> FNames; // attributes of the tag being read
};

// Copies FIn from FCopied up to From, then With, and skips FIn up to To. Calls must come in
// ascending order and must not overlap the previous one, which the single forward scan keeps.
void TRepairer::Replace(std::size_t From, std::size_t To, std::string_view With)
{
    if (!FChanged) {
        FChanged = true;
        FOut.reserve(FIn.size() + 64);
    }
    FOut.append(FIn.substr(FCopied, From - FCopied));
    FOut.append(With);
    FCopied = To;
}

std::string TRepairer::Take()
{
    FOut.append(FIn.substr(FCopied));
    FCopied = FIn.size();
    return std::move(FOut);
}

// Counts newlines only between the last position asked for and At, so the whole pass counts each
// byte once; At must not lie before FLineAt.
std::size_t TRepairer::LineOf(std::size_t At)
{
    // Notes come in the order of the text.
    FLine += static_cast<std::size_t>(std::count(FIn.begin() + static_cast<std::ptrdiff_t>(FLineAt),
        FIn.begin() + static_cast<std::ptrdiff_t>(At), '\n'));
    FLineAt = At;
    return FLine;
}

template <typename TText>
void TRepairer::Note(std::string_view Key, std::size_t At, TText Text)
{
    // A known key only raises its count; the sentence is built just for the first repair of each
    // kind, so Text may capture locals that are valid only at that moment.
    for (TNote& n : FNotes) {
        if (n.Key == Key) {
            ++n.Count;
            return;
        }
    }
    // Beyond kNamedKinds distinct keys, repairs only add to FMore, which keeps the line of its
    // first repair; this bounds FNotes however many different names a file holds.
    if (FNotes.size() < kNamedKinds) {
        FNotes.push_back({std::string(Key), Text(), 1, LineOf(At)});
        return;
    }
    if (FMore.Count++ == 0)
        FMore.Line = LineOf(At);
}

void TRepairer::Report(std::vector<std::u16string>& Out) const
{
    for (const TNote& n : FNotes) {
        std::u16string where = u"Zeile " + IntText(static_cast<long long>(n.Line));
        if (n.Count > 1)
            where += u", " + IntText(static_cast<long long>(n.Count)) + u"-mal";
        Out.push_back(u"XML repariert (" + where + u"): " + n.Text);
    }
    if (FMore.Count > 0)
        Out.push_back(u"XML repariert (Zeile " + IntText(static_cast<long long>(FMore.Line)) + u"): " +
                      IntText(static_cast<long long>(FMore.Count)) + u" weitere Stellen anderer Art.");
}

std::size_t TRepairer::SkipPast(std::size_t From, std::string_view End) const
{
    // An unterminated comment, CDATA section or instruction runs to the end of the text, which
    // ends the scan.
    const std::size_t at = FIn.find(End, From);
    return at == std::string_view::npos ? FIn.size() : at + End.size();
}

// A document type declaration may hold an internal subset in brackets.
std::size_t TRepairer::SkipDoctype(std::size_t From) const
{
    // Counts brackets so that a ">" inside the internal subset does not end the declaration; e.g.
    // <!DOCTYPE x [<!ENTITY a "b">]> ends only at its last ">".
    int brackets = 0;
    for (std::size_t q = From; q < FIn.size(); ++q) {
        if (FIn[q] == '[')
            ++brackets;
        else if (FIn[q] == ']')
            --brackets;
        else if (FIn[q] == '>' && brackets <= 0)
            return q + 1;
    }
    return FIn.size();
}

// At points at "&". A reference XML accepts is kept, a character reference to a character XML
// cannot hold is removed, and an HTML name is swapped for its character. Anything else turns the
// "&" into "&amp;" and returns At + 1, so what follows is scanned again as text.
std::size_t TRepairer::Reference(std::size_t At)
{
    const std::size_t n = FIn.size();
    std::size_t q = At + 1;
    if (q < n && FIn[q] == '#') {
        const bool hex = q + 1 < n && (FIn[q + 1] == 'x' || FIn[q + 1] == 'X');
        std::size_t d = q + (hex ? 2 : 1);
        const std::size_t digits = d;
        char32_t code = 0;
        bool tooBig = false;
        for (; d < n && (hex ? HexDigit(FIn[d]) >= 0 : IsAsciiDigit(FIn[d])); ++d) {
            code = code * (hex ? 16 : 10) + static_cast<char32_t>(hex ? HexDigit(FIn[d]) : FIn[d] - '0');
            // Once past 0x10FFFF the value is pinned at 0x110000, which IsXmlChar rejects, so a
            // long digit string cannot overflow char32_t.
            tooBig = tooBig || code > 0x10FFFF;
            if (tooBig)
                code = 0x110000;
        }
        // Needs at least one digit and a closing ";"; "&#;" or "&#12" without ";" fall through to
        // the plain "&" case at the end.
        if (d > digits && d < n && FIn[d] == ';') {
            if (IsXmlChar(code))
                return d + 1;
            // The key holds the whole reference, so "&#1;" and "&#x1;" are counted as separate
            // kinds.
            const std::string ref(FIn.substr(At, d + 1 - At));
            Replace(At, d + 1, {});
            Note("ref " + ref, At, [&] {
                return u"Zeichenverweis \u201E" + Utf8ToU16(ref) + u"\u201C auf ein Zeichen, das XML nicht kennt, weggelassen.";
            });
            return d + 1;
        }
    } else if (q < n && IsAsciiLetter(FIn[q])) {
        std::size_t e = q;
        // A name longer than kMaxRefName stops here, finds no ";" and is treated as a plain "&".
        while (e < n && e - q < kMaxRefName && (IsAsciiLetter(FIn[e]) || IsAsciiDigit(FIn[e])))
            ++e;
        if (e < n && FIn[e] == ';') {
            const std::string_view name = FIn.substr(q, e - q);
            // The five predefined XML entities stay as written.
            for (std::string_view xml : {"amp", "lt", "gt", "quot", "apos"})
                if (name == xml)
                    return e + 1;
            const auto shown = [&] { return u"\u201E&" + Utf8ToU16(name) + u";\u201C"; };
            for (const TNamedChar& c : kHtmlNames) {
                if (c.Name == name) {
                    Replace(At, e + 1, Utf8Of(c.Code));
                    Note("html " + std::string(name), At,
                        [&] { return u"HTML-Zeichenverweis " + shown() + u" als sein Zeichen gelesen."; });
                    return e + 1;
                }
            }
            // Only the "&" is escaped; the name and ";" stay as text, e.g. "&foo;" becomes
            // "&amp;foo;".
            Replace(At, At + 1, "&amp;");
            Note("name " + std::string(name), At,
                [&] { return u"Unbekannter Zeichenverweis " + shown() + u" als Text gelesen."; });
            return At + 1;
        }
    }
    Replace(At, At + 1, "&amp;");
    Note("amp", At, [] { return std::u16string(u"\u201E&\u201C ohne Zeichenverweis als Text gelesen."); });
    return At + 1;
}

// From and To bound the value between its quotes. References inside are handled as in text and a
// "<" is escaped, since XML forbids a raw "<" in attribute values.
std::size_t TRepairer::AttributeValue(std::size_t From, std::size_t To)
{
    std::size_t p = From;
    while (p < To) {
        if (FIn[p] == '&') {
            p = Reference(p);
        } else if (FIn[p] == '<') {
            Replace(p, p + 1, "&lt;");
            Note("attr <", p, [] { return std::u16string(u"\u201E<\u201C in einem Attributwert als Text gelesen."); });
            ++p;
        } else {
            ++p;
        }
    }
    return To;
}

// At points at "<". Reads the element name, then one attribute after another until ">" or "/>",
// setting Empty for the latter. A name without "=" or without a quoted value is skipped for the
// parser to report; an unclosed quote ends the scan at the end of the text.
std::size_t TRepairer::StartTag(std::size_t At, bool& Empty)
{
    const std::size_t n = FIn.size();
    Empty = false;
    std::size_t q = At + 1;
    while (q < n && !IsXmlSpace(FIn[q]) && FIn[q] != '>' && FIn[q] != '/')
        ++q;
    const std::string_view element = FIn.substr(At + 1, q - At - 1);
    // FNames is reused across tags to keep its storage; its views point into FIn.
    std::vector<std::string_view>& names = FNames;
    names.clear();
    while (q < n) {
        // Marks where the whitespace before this attribute starts, so a dropped duplicate takes
        // its leading blanks with it.
        const std::size_t blanks = q;
        while (q < n && IsXmlSpace(FIn[q]))
            ++q;
        if (q >= n)
            break;
        if (FIn[q] == '>')
            return q + 1;
        if (FIn[q] == '/' && q + 1 < n && FIn[q + 1] == '>') {
            Empty = true;
            return q + 2;
        }
        const std::size_t nameStart = q;
        while (q < n && !IsXmlSpace(FIn[q]) && FIn[q] != '=' && FIn[q] != '>' && FIn[q] != '/')
            ++q;
        const std::string_view name = FIn.substr(nameStart, q - nameStart);
        if (name.empty()) {
            ++q; // a stray character the parser will name
            continue;
        }
        while (q < n && IsXmlSpace(FIn[q]))
            ++q;
        if (q >= n || FIn[q] != '=')
            continue;
        ++q;
        while (q < n && IsXmlSpace(FIn[q]))
            ++q;
        if (q >= n || (FIn[q] != '"' && FIn[q] != '\''))
            continue;
        // A value runs to the next quote of the same kind; a ">" before that quote does not end
        // the tag.
        const std::size_t close = FIn.find(FIn[q], q + 1);
        if (close == std::string_view::npos)
            return n;
        const std::size_t valueStart = q + 1;
        q = close + 1;
        // A second or later occurrence of a name is removed whole, so <a x="1" x="2"> becomes <a
        // x="1">.
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            Replace(blanks, q, {});
            Note("dup " + std::string(element) + " " + std::string(name), nameStart, [&] {
                return u"Attribut \u201E" + Utf8ToU16(name) + u"\u201C steht im Element \u201E" + Utf8ToU16(element) +
                       u"\u201C zweimal; der erste Wert gilt, \u201E" +
                       Utf8ToU16(FIn.substr(valueStart, close - valueStart)) + u"\u201C wurde nicht gelesen.";
            });
            continue;
        }
        names.push_back(name);
        AttributeValue(valueStart, close);
    }
    return n;
}

void TRepairer::Run()
{
    const std::size_t n = FIn.size();
    std::size_t p = 0;
    // Counts open elements; when the count returns to zero the root has closed. An empty-element
    // root tag at depth zero ends the root as well.
    std::size_t depth = 0;
    bool afterRoot = false;
    while (p < n) {
        const char c = FIn[p];
        if (c == '<') {
            const std::string_view rest = FIn.substr(p);
            if (rest.starts_with("<!--")) {
                p = SkipPast(p + 4, "-->");
            } else if (rest.starts_with("<![CDATA[")) {
                p = SkipPast(p + 9, "]]>");
            } else if (rest.starts_with("<?")) {
                p = SkipPast(p + 2, "?>");
            } else if (rest.starts_with("<!")) {
                // Any other "<!" is taken as a document type declaration.
                p = SkipDoctype(p + 2);
            } else if (rest.starts_with("</")) {
                // End tags are not matched against start tags; only the depth changes.
                p = SkipPast(p + 2, ">");
                if (depth > 0 && --depth == 0)
                    afterRoot = true;
            } else if (rest.size() > 1 && IsNameStart(rest[1])) {
                bool empty = false;
                p = StartTag(p, empty);
                if (!empty)
                    ++depth;
                else if (depth == 0)
                    afterRoot = true;
            } else {
                Replace(p, p + 1, "&lt;");
                Note("text <", p, [] { return std::u16string(u"\u201E<\u201C, das kein Tag beginnt, als Text gelesen."); });
                ++p;
            }
            continue;
        }
        // After the root, text is only reported, never changed, since the parser skips it;
        // whitespace there raises no note.
        if (afterRoot) {
            if (!IsXmlSpace(c)) {
                // find returns npos when no "<" follows; min turns that into n.
                const std::size_t end = std::min(FIn.find('<', p), n);
                Note("after root", p, [&] {
                    std::u16string text = Utf8ToU16(FIn.substr(p, end - p));
                    // Trailing blanks and control characters are trimmed, and a quote longer than
                    // kQuotedChars UTF-16 units is cut and ends with an ellipsis.
                    while (!text.empty() && static_cast<unsigned>(text.back()) <= ' ')
                        text.pop_back();
                    if (text.size() > kQuotedChars)
                        text = text.substr(0, kQuotedChars) + u"\u2026";
                    return u"Text nach dem Ende des Wurzelelements nicht gelesen: \u201E" + text + u"\u201C.";
                });
                p = end;
                continue;
            }
            ++p;
            continue;
        }
        if (c == '&') {
            p = Reference(p);
            continue;
        }
        // Plain text is skipped up to the next "<" or "&", the only characters that need a look.
        ++p;
        while (p < n && FIn[p] != '<' && FIn[p] != '&')
            ++p;
    }
}

} // namespace

// The warnings are collected whether or not anything changed; Take runs only after a change, so an
// unchanged Text is never reassigned.
void RepairXmlText(std::string& Text, std::vector<std::u16string>* Warnings)
{
    TRepairer repairer(Text);
    repairer.Run();
    if (Warnings)
        repairer.Report(*Warnings);
    if (repairer.Changed())
        Text = repairer.Take();
}
