/*
 * Tests the P2000 reading chain from bytes to document. DecodeP2000Text picks a character set.
 * ParseP2000 and ParseP2000Cp1252 turn text or Windows-1252 bytes into a tree of TP2Node blocks
 * with keys, and BuildP2000Doc or TP2Builder turn that tree into a TGaebDoc of ranges, positions
 * and remarks; LoadP2000 does all of it for a file in one call. Parser cases are tables compared
 * through Dump, builder cases are short texts run through BuildFromText, and fixture, sample and
 * optional corpus files check whole documents.
 */
#include "read/GaebP2000.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebCodepage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A compact form of a block tree for table tests: {Name key=value ... {child}}.
// CR and LF inside values show as \r and \n.
std::string Dump(const TP2Node& Node)
{
    // The root block has an empty name, so a dumped tree starts with "{" and a space before its
    // first key or child, as in "{ K=1}", and a tree with nothing in it dumps as "{}". Names, keys
    // and values are read back through Decode, so the dump shows text whatever form the node
    // stores.
    std::string s = "{" + S8(Node.Decode(Node.Name));
    for (const auto& [key, value] : Node.Keys) {
        std::string v;
        for (char c : S8(Node.Decode(value)))
            v += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        s += " " + S8(Node.Decode(key)) + "=" + v;
    }
    // Children come after all keys of their block, so the dump does not show how keys and child
    // blocks were interleaved in the text.
    for (const auto& child : Node.Children)
        s += " " + Dump(*child);
    return s + "}";
}

std::unique_ptr<TGaebDoc> BuildFromText(std::string_view Utf8)
{
    // Parses and builds in memory, with no file and no character-set detection, for builder tests
    // that only need a few blocks of text.
    return BuildP2000Doc(ParseP2000(U(Utf8)));
}

std::vector<std::string> ParaTexts(const TRichText& Paras)
{
    std::vector<std::string> texts;
    // Each paragraph gives one entry, so an empty separator paragraph shows as an empty string.
    for (const TRichPara& p : Paras)
        texts.push_back(S8(p.PlainText()));
    return texts;
}

// ---------------------------------------------------------------- character set

TEST(DecodeP2000Text, CharacterSetDetection)
{
    // 8200 blanks move the character-set key past the part of the text that detection examines, so
    // that case expects the default Windows-1252 reading of byte 0x80.
    const std::string padding(8200, ' ');
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::u16string Expected;
    } cases[] = {
        {"BOM wins over OEM key", "\xEF\xBB\xBF[Zeichensatz]OEM[end]\xC3\xA4", u"[Zeichensatz]OEM[end]\u00E4"},
        {"UTF key in lower case, no BOM", "[zeichensatz]utf-8[end]\xC3\xA4", u"[zeichensatz]utf-8[end]\u00E4"},
        {"OEM key reads code page 850", "[Zeichensatz]OEM[end]\x84\xFD", u"[Zeichensatz]OEM[end]\u00E4\u00B2"},
        {"IBM key reads code page 850", "[Zeichensatz]IBM[end]\x81", u"[Zeichensatz]IBM[end]\u00FC"},
        {"ANSI key reads Windows-1252", "[Zeichensatz]ANSI[end]\x80\x81\xE4", u"[Zeichensatz]ANSI[end]\u20AC\u0081\u00E4"},
        {"blank before the value does not count", "[Zeichensatz] UTF8[end]\xC3", u"[Zeichensatz] UTF8[end]\u00C3"},
        {"key beyond the head is not seen", padding + "[Zeichensatz]IBM[end]\x80", U(padding) + u"[Zeichensatz]IBM[end]\u20AC"},
        {"a lone BOM yields nothing", "\xEF\xBB\xBF", u""},
        {"two BOM bytes are Windows-1252", "\xEF\xBB", u"\u00EF\u00BB"},
        {"empty input", "", u""},
    };
    // A key value must follow the closing bracket directly: "[Zeichensatz] UTF8" is not taken as
    // UTF-8, so byte 0xC3 decodes to U+00C3. A BOM is dropped from the text and outranks a key
    // naming another set.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DecodeP2000Text(c.Bytes), c.Expected);
    }
}

TEST(DecodeP2000Text, Windows1252MatchesTheTableAtEveryOffset)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Prefixing 0 to 8 letters moves every byte value across nine offsets, so any handling of
    // several bytes at once must agree with the per-byte Cp1252ToString result; the ASCII tail
    // adds a run after the high bytes.
    for (std::size_t offset = 0; offset < 9; ++offset) {
        const std::string bytes = std::string(offset, 'a') + all + "ASCII tail of some length";
        EXPECT_EQ(DecodeP2000Text(bytes), Cp1252ToString(bytes)) << offset;
    }
}

TEST(DecodeP2000Text, OemFixture)
{
    // The fixture carries an OEM key, so the project name must come out through code page 850
    // rather than Windows-1252.
    std::unique_ptr<TGaebDoc> doc = LoadP2000(FixturePath("p2000/oem_charset.p83"));
    EXPECT_EQ(doc->PrjName, U("Gebäude m²"));
}

// ---------------------------------------------------------------- block parser

TEST(ParseP2000, BlockAndKeySyntax)
{
    // Each case pairs a text with the Dump of its tree. Continuation lines are joined with CR LF,
    // a value ends at the first lower-case "[end]", lines inside a value are never read as blocks,
    // and any end line closes the innermost open block whatever name it carries.
    struct TCase {
        const char* Name;
        const char* Text;
        const char* Tree;
    } cases[] = {
        {"nested block with one- and multi-line values",
         "#begin[Position]\r\n [OZ]0010[end]\r\n [Kurztext]\r\n Erstes\r\n Zweites[end]\r\n#end[Position]\r\n",
         "{ {Position OZ=0010 Kurztext=Erstes\\r\\nZweites}}"},
        // Continuation lines lose the key line's indentation; blanks beyond it are text.
        {"blanks beyond the key line's indentation stay", "  [T]a\n     b\n\tc\n  [end]\n", "{ T=a\\r\\n   b\\r\\nc}"},
        {"less indented lines lose all their indentation", "    [T]a\n  b[end]\n", "{ T=a\\r\\nb}"},
        {"an indented [end] ends the value", "[T]a\n      [end]\n[K]1[end]\n", "{ T=a K=1}"},
        {"begin marker in capitals", "#BEGIN[Gaeb]\n#END[Gaeb]\n", "{ {Gaeb}}"},
        {"begin line without ] opens a nameless block", "#begin[Offen\n[K]v[end]\n", "{ { K=v}}"},
        {"name ends at the first ]", "#begin[A]]x\n", "{ {A}}"},
        {"any end line closes the innermost block", "#begin[A]\n#begin[B]\n#end[A]\n[K]1[end]\n", "{ {A K=1 {B}}}"},
        {"end lines at the root change nothing", "#end[X]\n#end[Y]\n[K]1[end]\n#begin[A]\n", "{ K=1 {A}}"},
        {"text after [end] is ignored", "[Menge]12,500[end]mehr[end]\n", "{ Menge=12,500}"},
        {"a blank before [end] stays", "[Menge]12,500 [end]\n", "{ Menge=12,500 }"},
        {"RTF lines up to a lone [end]", "[Langtext]\n{\\rtf1\n\\b Text}\n[end]\n[X]1[end]\n",
         "{ Langtext={\\rtf1\\r\\n\\b Text} X=1}"},
        {"end marker in capitals does not end a value", "[T]a[END]\nb[end]\n", "{ T=a[END]\\r\\nb}"},
        {"duplicate keys are all kept", "[K]1[end]\n[K]2[end]\n", "{ K=1 K=2}"},
        {"leading empty continuation lines vanish, later ones stay", "[T]\n\n  \nA\n\nB[end]\n", "{ T=A\\r\\n\\r\\nB}"},
        {"first part of a multi-line value stays on its line", "[T]A\nB[end]\n", "{ T=A\\r\\nB}"},
        {"joined lines that outgrow the lines they came from", "[S]x[end]\n[T]a\n  b\nc\nd[end]\n[K]1[end]\n",
         "{ S=x T=a\\r\\n  b\\r\\nc\\r\\nd K=1}"},
        {"lines inside a value are not read as blocks", "[T]\n#begin[X]\n[K]1\n[end]\n", "{ T=#begin[X]\\r\\n[K]1}"},
        {"lone [end] outside a value opens the key end", "[end]\n[K]1\n[end]\n[L]2[end]\n", "{ end=[K]1 L=2}"},
        {"value without [end] runs to the end of the text", "[T]a\n b\n", "{ T=a\\r\\n b}"},
        {"empty key and empty value", "[][end]\n[]x[end]\n", "{ = =x}"},
        {"line with [ but no ] and stray text are ignored", "[K\nText\n\n[L]1[end]\n", "{ L=1}"},
        {"CR, LF and CR LF all end lines", "#begin[A]\r[K]1[end]\n[L]2[end]\r\n#end[A]", "{ {A K=1 L=2}}"},
        {"leading control characters are indentation", "\t\x01 #begin[A]\n\t[K]1[end]\n", "{ {A K=1}}"},
        {"values keep blanks around them", "[K]  a b  [end]\n", "{ K=  a b  }"},
        {"empty text", "", "{}"},
    };
    // For "  [T]a\n     b\n\tc\n  [end]\n" the key line is indented by two, so "     b" loses two
    // blanks and keeps three, "\tc" has only one indentation character and loses it, and the
    // indented [end] line closes the value: T=a\r\n   b\r\nc.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TP2Node> root = ParseP2000(U(c.Text));
        EXPECT_EQ(Dump(*root), c.Tree);
    }
}

// The scans for line breaks and "[end]" work on several characters at once;
// every offset and line ending must give the same values.
TEST(ParseP2000, ValuesAtEveryOffset)
{
    // Values start at offsets 0 to 11 with each line ending. "[en[e[" holds three partial end
    // markers that must not end the value, and the y's after "[end]" must be dropped. The next
    // value's second line starts with "before" z's: with none it begins with "[end]" and adds
    // nothing, otherwise the z's join as a CR LF line.
    for (std::size_t before = 0; before < 12; ++before) {
        for (std::size_t after = 0; after < 6; ++after) {
            for (std::u16string_view eol : {u"\r\n", u"\n", u"\r"}) {
                const std::u16string value = std::u16string(before, u'x') + u"[en[e[";
                std::u16string text = u"[K]" + value + u"[end]" + std::u16string(after, u'y');
                text += eol;
                text += std::u16string(after, u' ') + u"[L]\u00e4";
                text += eol;
                text += std::u16string(before, u'z') + u"[end]";
                std::unique_ptr<TP2Node> root = ParseP2000(text);
                SCOPED_TRACE(S8(text));
                ASSERT_EQ(root->Keys.size(), 2u);
                EXPECT_EQ(root->Decode(root->Keys[0].second), value);
                // A line starting with "[end]" ends the value and adds nothing.
                EXPECT_EQ(root->Decode(root->Keys[1].second), before == 0 ? u"\u00e4" : u"\u00e4\r\n" + std::u16string(before, u'z'));
            }
        }
    }
}

// The tree keeps a UTF-16 text as UTF-8; every code unit must come back as
// it was, lone surrogates too (RTF escapes and references can make them).
TEST(ParseP2000, AnyTextComesBackExactly)
{
    // The value mixes characters of one to four UTF-8 bytes with lone high and low surrogates, and
    // serves as block name, key, one-line value and both lines of a two-line value.
    const std::u16string value = u"a\u00e4\u20ac\U0001F600\xD800x\xDC00\xDBFF";
    std::unique_ptr<TP2Node> root = ParseP2000(u"#begin[" + value + u"]\n[" + value + u"]" + value + u"[end]\n[T]" +
                                               value + u"\n" + value + u"[end]\n");
    ASSERT_EQ(root->Children.size(), 1u);
    const TP2Node& block = *root->Children[0];
    EXPECT_EQ(block.Decode(block.Name), value);
    ASSERT_EQ(block.Keys.size(), 2u);
    EXPECT_EQ(block.Decode(block.Keys[0].first), value);
    EXPECT_EQ(block.Decode(block.Keys[0].second), value);
    // Val finds the key "T" under "t", and the two lines come back joined by CR LF.
    EXPECT_EQ(block.Val("t"), value + u"\r\n" + value);
}

TEST(ParseP2000, ParentsAndLookups)
{
    // Lookups ignore case, as "gaeb", "VERGABE" and "Dp" show; of the duplicate keys DP and dp,
    // Val returns the first one.
    std::unique_ptr<TP2Node> root = ParseP2000(u"#begin[GAEB]\n#begin[Vergabe]\n[DP]83[end]\n[dp]84[end]\n");
    const TP2Node* vergabe = Child(Child(root.get(), "gaeb"), "VERGABE");
    ASSERT_NE(vergabe, nullptr);
    // Parent links each block to the block it was opened in, and the nameless root is the parent
    // of the top block.
    EXPECT_EQ(vergabe->Parent, root->Children[0].get());
    EXPECT_EQ(root->Children[0]->Parent, root.get());
    EXPECT_EQ(vergabe->Val("Dp"), u"83");
    // Child accepts the null an unmatched lookup returns, so chained lookups need no checks in
    // between.
    EXPECT_EQ(Child(Child(root.get(), "Fehlt"), "LV"), nullptr);
}

TEST(ParseP2000, DeeplyNestedBlocksAreFreedWithoutRecursion)
{
    std::u16string text;
    // 200000 unclosed blocks, each opened inside the one before; the test only has to finish
    // parsing, building and releasing the root without running out of stack.
    for (int i = 0; i < 200000; ++i)
        text += u"#begin[LVBereich]\n";
    std::unique_ptr<TP2Node> root = ParseP2000(text);
    std::unique_ptr<TGaebDoc> doc = TP2Builder().Build(*root);
    root.reset();
    SUCCEED();
}

TEST(ParseP2000, BlocksBeyondTheDepthLimitAreLeftOutWhole)
{
    std::u16string text;
    // 64 nested A blocks reach the depth limit, so B would be the 65th level.
    for (int i = 0; i < 64; ++i)
        text += u"#begin[A]\n";
    // A value of the left-out block spans lines that look like block ends.
    text += u"#begin[B]\n[Text]\n#end[B]\n#end[A]\n[end]\n#begin[C]\n#end[C]\n#end[B]\n[Nach]1[end]\n";
    std::vector<std::u16string> warnings;
    std::unique_ptr<TP2Node> root = ParseP2000(text, &warnings);
    const TP2Node* deepest = root.get();
    int depth = 0;
    while (!deepest->Children.empty()) {
        deepest = deepest->Children[0].get();
        ++depth;
    }
    EXPECT_EQ(depth, 64);
    EXPECT_EQ(deepest->Val("Nach"), u"1");
    // The left-out Text key must not reach the deepest A, which keeps only Nach.
    EXPECT_EQ(deepest->Keys.size(), 1u);
    ASSERT_EQ(warnings.size(), 1u);
    // One warning counts the left-out blocks, here B and C.
    EXPECT_EQ(S8(warnings[0]), "Blöcke tiefer als 64 Ebenen wurden nicht gelesen (2 Blöcke).");

    warnings.clear();
    ParseP2000(u"#begin[A]\n#begin[B]\n#end[B]\n", &warnings);
    // Nesting within the limit gives no warning, even with a block left open at the end.
    EXPECT_TRUE(warnings.empty());
}

// Windows-1252 files are parsed from their bytes. The tree must be the one
// their decoded text gives: for the syntax cases, for every byte value in
// names, keys and values, at every offset of the word-wise scans, past the
// depth limit, and for whole files.
TEST(ParseP2000Cp1252, SameTreeAsTheDecodedText)
{
    // The syntax cases from the table above, packed into a few texts; the empty string checks that
    // both parsers agree on an empty tree.
    std::vector<std::string> inputs = {
        "#begin[Position]\r\n [OZ]0010[end]\r\n [Kurztext]\r\n Erstes\r\n    Zweites[end]\r\n#end[Position]\r\n",
        "#BEGIN[Gaeb]\n#END[Gaeb]\n#begin[Offen\n[K]v[end]\n#begin[A]]x\n#end[X]\n",
        "[T]\n\n  \nA\n\nB[end]\n[T]a[END]\nb[end]\n[end]\n[K]1\n[end]\n[][end]\n[]x[end]\n[K\nText\n",
        "#begin[A]\r[K]1[end]\n[L]2[end]\r\n#end[A]\t\x01 #begin[B]\n\t[K]1[end]\n[T]a\n  b",
        "",
    };
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Every byte value inside a name, a key, a one-line value and a two-line value, with CR LF
    // endings.
    inputs.push_back("#begin[" + all + "]\r\n[" + all + "]" + all + "[end]\r\n[V]" + all + "\r\n" + all + "[end]\r\n");
    // Offsets 0 to 17 before and 0 to 9 after the end marker, with each line ending, place high
    // bytes and a tab-indented begin line at every alignment of the word-wise scans.
    for (std::size_t before = 0; before < 18; ++before) {
        for (std::size_t after = 0; after < 10; ++after) {
            for (const char* eol : {"\r\n", "\n", "\r"}) {
                inputs.push_back("[K]" + std::string(before, 'x') + "\x80[en[e[[end]" + std::string(after, 'y') + eol +
                                 std::string(after, ' ') + "[L]\xe4" + eol + std::string(before, 'z') + "[end]" + eol +
                                 std::string(before, '\t') + "#begin[\x9f" + std::string(after, 'n') + "]" + eol);
            }
        }
    }
    std::string deep;
    for (int i = 0; i < 70; ++i)
        deep += "#begin[A]\n[K]\xe4[end]\n";
    // 70 levels, each with a key holding a high byte, pass the depth limit, and the final Text
    // value runs over a "#end[B]" line.
    inputs.push_back(deep + "[Text]\n#end[B]\n[end]\n");
    for (const std::string& file : {FixturePath("p2000/builder_paths.p83"), FixturePath("p2000/alternatives.p83"),
                                    FixturePath("p2000/oem_charset.p83"),
                                    std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.P83"})
        inputs.push_back(ReadTextFile(file));
    // Corpus files are added only where the shared corpus is present.
    if (SharedAvailable("gaeb-corpus"))
        for (const std::string& file : FilesWithExtensions(SharedPath("gaeb-corpus"), {"p81", "p82", "p83", "p84", "p85", "p86"}))
            inputs.push_back(ReadTextFile(file));

    for (const std::string& bytes : inputs) {
        SCOPED_TRACE(bytes.substr(0, 80));
        std::vector<std::u16string> fromBytes, fromText;
        const std::unique_ptr<TP2Node> a = ParseP2000Cp1252(bytes, &fromBytes);
        const std::unique_ptr<TP2Node> b = ParseP2000(Cp1252ToString(bytes), &fromText);
        // Dump decodes both trees, so their stored forms may differ as long as names, keys, values
        // and structure agree; the warnings must match word for word.
        EXPECT_EQ(Dump(*a), Dump(*b));
        EXPECT_EQ(fromBytes, fromText);
    }
}

// A value whose lines leave no room to be joined where they lie (lone line
// feeds, no indentation) is built apart from them. Many such values, small
// and larger than the parser's blocks of memory, each keep their own bytes.
TEST(ParseP2000Cp1252, ValuesBuiltApartKeepTheirBytes)
{
    std::string text;
    std::vector<std::string> expected;
    std::size_t n = 0;
    for (int round = 0; round < 3; ++round) {
        // Sizes lie on both sides of 16384 and 65536 and well below and above them. Each pair of
        // values gets its own letter from n % 26, so bytes taken from another value would show.
        // Three rounds repeat the sizes after earlier values have been built.
        for (std::size_t size : {1, 7, 100, 5000, 16383, 16384, 16385, 20000, 65536, 70000, 3}) {
            const std::string a(size, static_cast<char>('a' + n % 26)), b(size / 2 + 1, static_cast<char>('A' + n % 26));
            // K has two unindented lines joined at a lone LF, and L repeats K's second line on one
            // line, so K must read a, CR LF, b.
            text += "[K]" + a + "\n" + b + "[end]\n[L]" + b + "[end]\n";
            expected.push_back(a + "\r\n" + b);
            expected.push_back(b);
            ++n;
        }
    }
    const std::unique_ptr<TP2Node> root = ParseP2000Cp1252(text);
    ASSERT_EQ(root->Keys.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(root->Keys[i].second == expected[i]) << i;
}

// ---------------------------------------------------------------- document builder

TEST(TP2Builder, BuilderPathsFixture)
{
    std::unique_ptr<TGaebDoc> doc = LoadP2000(FixturePath("p2000/builder_paths.p83"));
    EXPECT_EQ(doc->FileFormat, gfP2000);
    EXPECT_EQ(doc->SourceFormat, u"GAEB 2000");
    EXPECT_EQ(doc->ProgSystem, u"Testsystem 1.0");
    EXPECT_EQ(doc->PrjName, U("Kita Süd"));
    EXPECT_EQ(doc->PrjBez, u"Neubau");
    EXPECT_EQ(doc->Waehrung, u"EUR");
    EXPECT_EQ(doc->DP, u"83");
    EXPECT_EQ(doc->VergNr, u"V-2026/17");
    EXPECT_EQ(doc->AGAdresse,
              (std::vector<std::u16string>{u"Stadt Musterhausen", u"Hochbauamt", u"Marktplatz 1", u"12345 Musterhausen"}));
    EXPECT_EQ(doc->LVName, u"LV 1");
    EXPECT_EQ(doc->LVBez, u"Rohbau");
    EXPECT_EQ(doc->LVDatum, u"01.02.2026");
    EXPECT_EQ(doc->Lens, (std::vector<int>{2, 2, 4}));

    // Preliminary remarks: bold heading, text, one empty separator, second block.
    ASSERT_EQ(ParaTexts(doc->Vorbemerkungen),
              (std::vector<std::string>{"Allgemeines", "Erste Zeile", "", "Zweiter Block", "Zweite Zeile"}));
    EXPECT_EQ(doc->Vorbemerkungen[0].Runs[0].Style, TRunStyle{rsBold});
    EXPECT_TRUE(doc->Vorbemerkungen[1].Runs[0].Style.Empty());

    ASSERT_EQ(doc->Items.size(), 2u);
    const TGaebItem& hinweisTop = *doc->Items[0];
    EXPECT_EQ(hinweisTop.Kind, gkHinweis);
    // A remark before the first range sits at top level; its text is held as Langtext and Kurztext
    // stays empty.
    EXPECT_EQ(P2LangtextRaw(hinweisTop), u"Hinweis ohne Beschreibung");
    EXPECT_TRUE(hinweisTop.Kurztext.empty());

    const TGaebItem& range1 = *doc->Items[1];
    EXPECT_EQ(range1.Kind, gkBereich);
    EXPECT_EQ(range1.OZ, u"01");
    // OZRaw keeps the field as written, " 1", while OZ is zero-padded to the first level's width
    // of 2 from Lens.
    EXPECT_EQ(range1.OZRaw, u" 1");
    EXPECT_EQ(range1.Kurztext, u"Erdarbeiten");
    EXPECT_EQ(range1.KurztextOrig, u"Erdarbeiten");
    EXPECT_TRUE(range1.Langtext.empty());
    ASSERT_EQ(range1.Children.size(), 2u);
    EXPECT_EQ(range1.Children[1]->Kind, gkHinweis);
    EXPECT_EQ(P2LangtextRaw(*range1.Children[1]), u"Zusatztext im LV");

    const TGaebItem& range2 = *range1.Children[0];
    EXPECT_EQ(range2.OZ, u"01.02");
    EXPECT_EQ(range2.Parent, &range1);
    // Depth counts from 0 at the top level, so the second range is at 1.
    EXPECT_EQ(range2.Depth(), 1);
    // The position inside the vendor block is not part of the LV.
    ASSERT_EQ(range2.Children.size(), 4u);

    const TGaebItem& pos1 = *range2.Children[0];
    EXPECT_EQ(pos1.Kind, gkPosition);
    EXPECT_EQ(pos1.OZ, u"01.02.0010");
    // With Lens {2, 2, 4} the raw " 1 2  10" splits into " 1", " 2" and "  10"; each field is
    // trimmed and zero-padded to its width and the fields are joined by dots, giving 01.02.0010.
    EXPECT_EQ(pos1.OZRaw, u" 1 2  10");
    EXPECT_TRUE(pos1.HasMenge);
    EXPECT_DOUBLE_EQ(pos1.Menge, 12.5);
    EXPECT_EQ(pos1.ME, U("m³"));
    EXPECT_TRUE(pos1.HasEP);
    EXPECT_DOUBLE_EQ(pos1.EP, 1234.5);
    EXPECT_FALSE(pos1.HasGP);
    EXPECT_EQ(pos1.Kurztext, u"Oberboden abtragen");
    EXPECT_EQ(P2LangtextRaw(pos1), u"Oberboden abtragen und seitlich lagern.\r\nDicke 30 cm.");
    EXPECT_EQ(ParaTexts(pos1.Langtext), (std::vector<std::string>{"Oberboden abtragen und seitlich lagern.", "Dicke 30 cm."}));
    // The item points at the block it came from inside SourceTree, which the document keeps after
    // building; the index path follows the fixture's block layout.
    EXPECT_EQ(pos1.Source, doc->SourceTree->Children[0]->Children[2]->Children[4]->Children[2]->Children[0]->Children[0].get());

    const TGaebItem& pos2 = *range2.Children[1];
    EXPECT_EQ(pos2.OZ, u"01.02.0020A");
    EXPECT_FALSE(pos2.HasMenge);
    EXPECT_TRUE(pos2.HasGP);
    EXPECT_DOUBLE_EQ(pos2.GP, 250);
    EXPECT_EQ(P2KurztextRaw(pos2), u"Kurztext im Positionsblock");
    // BedarfRaw keeps the code as read and Bedarf the label built from it; the provisional
    // position with total stays in the total, the one without total is excluded.
    EXPECT_EQ(pos2.BedarfRaw, u"m");
    EXPECT_EQ(pos2.Bedarf, u"Bedarfsposition mit GB");
    EXPECT_FALSE(pos2.Excluded);

    const TGaebItem& pos3 = *range2.Children[2];
    EXPECT_EQ(pos3.Bedarf, u"Bedarfsposition ohne GB");
    EXPECT_TRUE(pos3.Excluded);
    EXPECT_EQ(pos3.Kurztext, u"Eventualposition");

    const TGaebItem& hinweis = *range2.Children[3];
    EXPECT_EQ(hinweis.Kind, gkHinweis);
    // A remark inside a range has no OZ and carries both a short and a long text.
    EXPECT_TRUE(hinweis.OZ.empty());
    EXPECT_EQ(hinweis.Kurztext, u"Hinweis Kurz");
    EXPECT_EQ(P2LangtextRaw(hinweis), u"Text des Hinweises");

    // 12.5 x 1234.50 plus the total of the provisional position with total.
    EXPECT_DOUBLE_EQ(doc->Total(), 15431.25 + 250);
}

TEST(TP2Builder, BaseBlockIsOptional)
{
    const char* inner = "#begin[GAEBInfo]\n[ProgSystem]P[end]\n#end[GAEBInfo]\n"
                        "#begin[Vergabe]\n[DP]84[end]\n#begin[LV]\n#begin[Position]\n[OZ]1[end]\n#end[Position]\n";
    std::unique_ptr<TGaebDoc> bare = BuildFromText(inner);
    std::unique_ptr<TGaebDoc> wrapped = BuildFromText(std::string("#begin[GAEB]\n") + inner);
    // The GAEB wrapper block changes nothing: info, award and LV blocks are found whether they sit
    // at the root or one level down.
    for (const TGaebDoc* doc : {bare.get(), wrapped.get()}) {
        EXPECT_EQ(doc->ProgSystem, u"P");
        EXPECT_EQ(doc->DP, u"84");
        ASSERT_EQ(doc->Items.size(), 1u);
        EXPECT_EQ(doc->Items[0]->OZ, u"1");
    }
}

TEST(TP2Builder, AwardDataCases)
{
    struct TCase {
        const char* Name;
        const char* Text;
        const char* Waehrung;
        std::vector<std::u16string> Adresse;
    } cases[] = {
        {"empty VergabeInfo Wae keeps PrjInfo's",
         "#begin[PrjInfo]\n[Wae]EUR[end]\n#end[PrjInfo]\n#begin[Vergabe]\n#begin[VergabeInfo]\n[Wae] [end]\n", "EUR", {}},
        {"VergabeInfo Wae wins",
         "#begin[PrjInfo]\n[Wae]EUR[end]\n#end[PrjInfo]\n#begin[Vergabe]\n#begin[VergabeInfo]\n[Wae]CHF[end]\n", "CHF", {}},
        {"postcode alone", "#begin[Vergabe]\n#begin[AG]\n#begin[Adresse]\n[Name1]A[end]\n[PLZ] 123 [end]\n", "",
         {u"A", u"123"}},
        {"no town line", "#begin[Vergabe]\n#begin[AG]\n#begin[Adresse]\n[Name4]D[end]\n[Ort] [end]\n", "", {u"D"}},
        {"town alone", "#begin[Vergabe]\n#begin[AG]\n#begin[Adresse]\n[Ort]Ulm[end]\n", "", {u"Ulm"}},
    };
    // A blank Wae in VergabeInfo counts as missing and keeps PrjInfo's currency, while a non-blank
    // one replaces it. Address parts are trimmed, a lone postcode becomes a line of its own, a
    // blank town adds no line, and Name4 alone still gives a line.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TGaebDoc> doc = BuildFromText(c.Text);
        EXPECT_EQ(S8(doc->Waehrung), c.Waehrung);
        EXPECT_EQ(doc->AGAdresse, c.Adresse);
    }
}

TEST(TP2Builder, MissingAwardOrLvGivesNoItems)
{
    // Without a Vergabe block the LV under GAEB is not read, so there are no items and no DP.
    std::unique_ptr<TGaebDoc> noAward = BuildFromText("#begin[GAEB]\n#begin[LV]\n#begin[Position]\n[OZ]1[end]\n");
    EXPECT_TRUE(noAward->Items.empty());
    EXPECT_TRUE(noAward->DP.empty());

    // A Vergabe without LV still yields the preliminary remarks from ZusText, but no items and no
    // widths.
    std::unique_ptr<TGaebDoc> noLv = BuildFromText("#begin[Vergabe]\n#begin[ZusText]\n[Text]Vorbemerkung[end]\n");
    EXPECT_TRUE(noLv->Items.empty());
    EXPECT_TRUE(noLv->Lens.empty());
    EXPECT_EQ(ParaTexts(noLv->Vorbemerkungen), std::vector<std::string>{"Vorbemerkung"});
}

// Display ordinal numbers for different breakdowns.
TEST(TP2Builder, FormatOZ)
{
    struct TCase {
        const char* Lens; // LVGlied blocks as Typ:Laenge
        const char* Raw;
        const char* OZ;
    } cases[] = {
        {"LVStufe:2 LVStufe:2 Position:4", "01020010", "01.02.0010"},
        {"LVStufe:2 LVStufe:2 Position:4", "0102", "01.02"},
        {"LVStufe:2 LVStufe:2 Position:4", "01", "01"},
        {"LVStufe:2 LVStufe:2 Position:4", " 1 2  10", "01.02.0010"},
        {"LVStufe:2 LVStufe:2 Position:4 Index:1", "01020010A", "01.02.0010A"},
        {"LVStufe:2 LVStufe:2 Position:4", "01020010 B ", "01.02.0010B"},
        {"LVStufe:2 Position:4", "A1  7X", "A1.7X"},
        {"LVStufe:2 Position:4", " 1    ", "01"},
        {"LVStufe:2 Position:4", "   ", ""},
        {"LVStufe:x Position:4", "0010", "0010"},
        {"LVStufe:-3 Position:4", "0010", "0010"},
        {"LVStufe:99999999 Position:4", "1", "0001"},
        {"", " 01 02  0010 ", "01.02.0010"},
        {"", " 0010 ", "0010"},
    };
    // Text past the last field is trimmed and appended without a dot, so "01020010 B " gives
    // 01.02.0010B. A blank field is dropped, so " 1    " gives 01, and "  7X" is trimmed but not
    // padded. Unusable level widths contribute nothing, so "1" is padded only to the position
    // width: 0001. Without LVGlied blocks the blank-separated groups become the fields.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Lens) + " / '" + c.Raw + "'");
        std::string text = "#begin[Vergabe]\n#begin[LV]\n#begin[LVInfo]\n";
        std::string lens = c.Lens;
        // Splits Lens at blanks into Typ:Laenge parts, and each part becomes one LVGlied block in
        // LVInfo; an empty Lens adds none.
        for (std::size_t i = 0; i < lens.size();) {
            std::size_t end = lens.find(' ', i);
            if (end == std::string::npos)
                end = lens.size();
            std::string part = lens.substr(i, end - i);
            std::size_t colon = part.find(':');
            text += "#begin[LVGlied]\n[Typ]" + part.substr(0, colon) + "[end]\n[Laenge]" + part.substr(colon + 1) +
                    "[end]\n#end[LVGlied]\n";
            i = end + 1;
        }
        text += "#end[LVInfo]\n#begin[Position]\n[OZ]" + std::string(c.Raw) + "[end]\n";
        std::unique_ptr<TGaebDoc> doc = BuildFromText(text);
        ASSERT_EQ(doc->Items.size(), 1u);
        EXPECT_EQ(S8(doc->Items[0]->OZ), c.OZ);
        // OZRaw must keep the raw field exactly, blanks included.
        EXPECT_EQ(S8(doc->Items[0]->OZRaw), c.Raw);
    }
}

TEST(TP2Builder, UnusableWidthsCountAsZero)
{
    std::unique_ptr<TGaebDoc> doc = BuildFromText(
        "#begin[Vergabe]\n#begin[LV]\n#begin[LVInfo]\n"
        "#begin[LVGlied]\n[Typ]LVStufe[end]\n[Laenge]x[end]\n#end[LVGlied]\n"
        "#begin[LVGlied]\n[Typ]LVStufe[end]\n[Laenge]-2[end]\n#end[LVGlied]\n"
        "#begin[LVGlied]\n[Typ]Position[end]\n[Laenge] 4 [end]\n#end[LVGlied]\n"
        "#begin[LVGlied]\n[Typ]index[end]\n[Laenge]1[end]\n#end[LVGlied]\n");
    // Widths "x" and "-2" become 0, " 4 " is trimmed to 4, and the index segment adds no entry, so
    // Lens holds one width per level and one for the position.
    EXPECT_EQ(doc->Lens, (std::vector<int>{0, 0, 4}));
}

TEST(TP2Builder, AlternativePositions)
{
    std::unique_ptr<TGaebDoc> doc = LoadP2000(FixturePath("p2000/alternatives.p83"));
    ASSERT_EQ(doc->Items.size(), 4u);
    struct TExpect {
        const char* Label;
        bool Excluded;
        const char* GruppeRaw;
        const char* LfdRaw;
    } expected[] = {
        {"Grundposition (Gruppe 3)", false, "3", "0"},
        {"Wahlposition (Gruppe 3)", true, " 3 ", " 1 "},
        {"Grundposition (Gruppe 4)", false, "4", ""},
        {"", false, "", "2"},
    };
    // A Wahlposition is excluded, raw group and running numbers keep their blanks, and a position
    // with only a running number gets no label.
    for (std::size_t i = 0; i < doc->Items.size(); ++i) {
        SCOPED_TRACE(S8(doc->Items[i]->Kurztext));
        EXPECT_EQ(S8(doc->Items[i]->PosLabel), expected[i].Label);
        EXPECT_EQ(doc->Items[i]->Excluded, expected[i].Excluded);
        EXPECT_EQ(S8(doc->Items[i]->AltGruppeNr), expected[i].GruppeRaw);
        EXPECT_EQ(S8(doc->Items[i]->AltLfdNr), expected[i].LfdRaw);
    }
    // The alternative (10 x 7) counts in no total.
    EXPECT_DOUBLE_EQ(doc->Total(), 50 + 2 + 1);
}

TEST(TP2Builder, RangesNestedBeyondTheLimitAreSkippedWithAWarning)
{
    // 40 levels, each range with a position; two remarks below the limit.
    std::string text = "#begin[Vergabe]\n#begin[LV]\n";
    for (int i = 0; i < 40; ++i) {
        text += "#begin[LVBereich]\n[OZ]1[end]\n#begin[Position]\n[OZ]1[end]\n#end[Position]\n";
        // Only levels 38 and 39, both past the limit, get a remark, so the warning counts 2
        // remarks.
        if (i >= 38)
            text += "#begin[Hinweis]\n[Text]h[end]\n#end[Hinweis]\n";
    }
    std::unique_ptr<TGaebDoc> doc = BuildFromText(text);
    int levels = 0;
    // Follows the second child at each level, because the first is that level's position and the
    // second the next range; the chain stops where a range has no range below it.
    for (const TGaebItem* item = doc->Items.empty() ? nullptr : doc->Items[0].get(); item;
         item = item->Children.size() < 2 ? nullptr : item->Children[1].get())
        ++levels;
    // 32 ranges are kept; the other 8, with their 8 positions and 2 remarks, are skipped.
    EXPECT_EQ(levels, 32);
    ASSERT_EQ(doc->LoadWarnings.size(), 1u);
    EXPECT_EQ(S8(doc->LoadWarnings[0]),
              "Bereiche tiefer als 32 Ebenen wurden nicht gelesen (8 Bereiche, 8 Positionen, 2 Hinweise).");

    text = "#begin[Vergabe]\n#begin[LV]\n";
    for (int i = 0; i < 33; ++i)
        text += "#begin[LVBereich]\n[OZ]1[end]\n";
    doc = BuildFromText(text);
    ASSERT_EQ(doc->LoadWarnings.size(), 1u);
    // The count uses the singular for one range, shows positions even when there are none, and
    // leaves remarks out when there are none.
    EXPECT_EQ(S8(doc->LoadWarnings[0]), "Bereiche tiefer als 32 Ebenen wurden nicht gelesen (1 Bereich, 0 Positionen).");
    // A single range gives no warning.
    EXPECT_TRUE(BuildFromText("#begin[Vergabe]\n#begin[LV]\n#begin[LVBereich]\n")->LoadWarnings.empty());
}

// ---------------------------------------------------------------- loading

TEST(LoadP2000, UnreadableFileNamesFileAndReason)
{
    const std::string dir = MakeTempDir();
    const struct {
        std::string Path;
        int Errno;
    } cases[] = {{dir + "/fehlt.p83", ENOENT}, {dir, EISDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        try {
            LoadP2000(c.Path);
            ADD_FAILURE() << "no error raised";
        } catch (const EGaebError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("\"" + c.Path + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(SystemReason(c.Errno)), std::string::npos) << message;
        }
    }
}

TEST(LoadP2000, Utf8FileWithByteOrderMark)
{
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/utf8.p83";
    {
        // A UTF-8 BOM followed by UTF-8 text; the inner scope closes the file before it is loaded.
        std::string bytes = "\xEF\xBB\xBF#begin[GAEB]\r\n#begin[PrjInfo]\r\n[Name]Stra\xC3\x9F" "e \xE2\x82\xAC[end]\r\n";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The BOM selects UTF-8, so ß and € are read from their multi-byte forms.
    EXPECT_EQ(LoadP2000(path)->PrjName, U("Straße €"));
}

// ---------------------------------------------------------------- the demo tender

std::string OneDecimal(double V)
{
    char buf[32];
    // to_chars with fixed format and precision 1 gives the same text in every locale; "?" marks a
    // value that did not fit the buffer.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// One line per item, depth first: indentation, kind, OZ, quantity, unit, labels.
void DescribeTree(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<std::string>& Lines)
{
    for (const auto& item : Items) {
        // Two blanks per depth level. Every kind other than range and position prints as H, and a
        // remark without OZ leaves a trailing blank.
        std::string line(static_cast<std::size_t>(item->Depth()) * 2, ' ');
        line += item->Kind == gkBereich ? "B " : item->Kind == gkPosition ? "P " : "H ";
        line += S8(item->OZ);
        if (item->HasMenge)
            line += " " + OneDecimal(item->Menge) + " " + S8(item->ME);
        if (!item->Bedarf.empty())
            line += " [" + S8(item->Bedarf) + "]";
        if (!item->PosLabel.empty())
            line += " [" + S8(item->PosLabel) + "]";
        if (item->Excluded)
            line += " excluded";
        Lines.push_back(line);
        DescribeTree(item->Children, Lines);
    }
}

void SetAllUnitPrices(const std::vector<std::unique_ptr<TGaebItem>>& Items, double EP)
{
    for (const auto& item : Items) {
        // Prices every position, excluded ones too, so the totals below show that Total itself
        // leaves out provisional and alternative positions.
        if (item->Kind == gkPosition) {
            item->EP = EP;
            item->HasEP = true;
        }
        SetAllUnitPrices(item->Children, EP);
    }
}

TEST(LoadP2000, DemoTenderRohbauKita)
{
    std::unique_ptr<TGaebDoc> doc = LoadP2000(std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.P83");
    EXPECT_EQ(doc->DP, u"83");
    EXPECT_EQ(doc->PrjBez, U("Neubau Kindertagesstätte „Sonnenblume“, Am Mühlbach 3"));
    EXPECT_EQ(doc->Waehrung, u"EUR");
    EXPECT_EQ(doc->VergNr, u"HBA-2027-014");
    EXPECT_EQ(doc->AGAdresse, (std::vector<std::u16string>{U("Gemeinde Grünwalde"), u"Hochbauamt", U("Schloßstraße 12"),
                                                           U("83022 Grünwalde")}));
    EXPECT_EQ(doc->Lens, (std::vector<int>{2, 2, 4}));

    ASSERT_FALSE(doc->Vorbemerkungen.empty());
    EXPECT_EQ(doc->Vorbemerkungen.front().PlainText(), u"Vorbemerkungen zur Ausschreibung");
    EXPECT_EQ(doc->Vorbemerkungen.front().Runs[0].Style, TRunStyle{rsBold});
    EXPECT_EQ(doc->Vorbemerkungen.back().PlainText(),
              U("Strom und Wasser stellt der AG gegen Kostenerstattung (pauschal 1,5 %, mindestens 250 €)."));

    std::vector<std::string> tree;
    DescribeTree(doc->Items, tree);
    // The expected lines cover the whole tree; the provisional position without total and the
    // Wahlposition are marked excluded.
    EXPECT_EQ(tree, (std::vector<std::string>{
                        "B 01",
                        "  B 01.01",
                        "    P 01.01.0010 450.0 m²",
                        "    P 01.01.0020 820.0 m³",
                        "    P 01.01.0030 50.0 m³ [Bedarfsposition ohne GB] excluded",
                        "  B 01.02",
                        "    H ",
                        "    P 01.02.0010 210.0 m³",
                        "B 02",
                        "  B 02.01",
                        "    P 02.01.0010 185.0 m²",
                        "    P 02.01.0020 182.5 m²",
                        "    P 02.01.0020A 182.5 m²",
                        "  B 02.02",
                        "    P 02.02.0010 96.0 m² [Grundposition (Gruppe 1)]",
                        "    P 02.02.0020 96.0 m² [Wahlposition (Gruppe 1)] excluded",
                        "    P 02.02.0030 12.5 t",
                    }));

    const TGaebItem& range01 = *doc->Items[0];
    EXPECT_EQ(range01.Kurztext, u"Erdarbeiten");
    EXPECT_EQ(range01.Children[0]->Children[2]->Kurztext, U("Bodenaustausch bei nicht tragfähigem Baugrund"));
    EXPECT_EQ(range01.Children[1]->Children[0]->Kurztext, u"Hinweis zur Verdichtung");
    EXPECT_FALSE(range01.Children[0]->Children[0]->Langtext.empty());
    // The first position's long text is RTF, kept raw in the source while Langtext still holds
    // paragraphs.
    EXPECT_TRUE(P2LangtextRaw(*range01.Children[0]->Children[0]).starts_with(u"{\\rtf1\\ansi"));

    // A tender carries no prices; priced at 10 per unit, the provisional
    // position and the alternative stay out of the total.
    EXPECT_FALSE(doc->HasPrices());
    EXPECT_DOUBLE_EQ(doc->Total(), 0);
    SetAllUnitPrices(doc->Items, 10);
    // Sums the quantities of the positions not excluded: the 50 m³ provisional position and the 96
    // m² alternative are left out, and both 182.5 m² positions count.
    EXPECT_DOUBLE_EQ(doc->Total(), 10 * (450 + 820 + 210 + 185 + 182.5 + 182.5 + 96 + 12.5));
    // The second top-level range sums only its own positions.
    EXPECT_DOUBLE_EQ(doc->Items[1]->Total(), 10 * (185 + 182.5 + 182.5 + 96 + 12.5));
}

// ---------------------------------------------------------------- real files

// Counts "#begin[Name]" lines directly on the bytes, independent of the parser.
std::size_t CountBlocks(const std::string& Bytes, std::string_view Name)
{
    const std::string marker = "#begin[" + std::string(Name) + "]";
    std::size_t count = 0;
    // Lines inside multi-line values are counted too, so the counts match the parser only for
    // files where no begin line sits inside a value.
    std::size_t lineStart = 0;
    while (lineStart < Bytes.size()) {
        // CR and LF both end a line; a CR LF pair leaves an empty line between them, which matches
        // nothing.
        std::size_t lineEnd = Bytes.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = Bytes.size();
        std::size_t i = lineStart;
        while (i < lineEnd && static_cast<unsigned char>(Bytes[i]) <= ' ')
            ++i;
        // Skipped bytes up to the blank are indentation, as the parser treats them. The length
        // check keeps the comparison inside the line, and text after the marker is allowed, while
        // letters compare without case.
        if (lineEnd - i >= marker.size()) {
            bool same = true;
            for (std::size_t k = 0; k < marker.size() && same; ++k)
                same = std::tolower(static_cast<unsigned char>(Bytes[i + k])) ==
                       std::tolower(static_cast<unsigned char>(marker[k]));
            count += same ? 1 : 0;
        }
        lineStart = lineEnd + 1;
    }
    return count;
}

void CountItems(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::size_t& Ranges, std::size_t& Positions)
{
    for (const auto& item : Items) {
        Ranges += item->Kind == gkBereich ? 1 : 0;
        Positions += item->Kind == gkPosition ? 1 : 0;
        CountItems(item->Children, Ranges, Positions);
    }
}

bool StartsAsP2000(const std::string& Bytes)
{
    // Skips a UTF-8 BOM and bytes up to the blank; the marker then compares case-sensitively, and
    // blank-only or empty input does not count.
    std::size_t i = Bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (i < Bytes.size() && static_cast<unsigned char>(Bytes[i]) <= ' ')
        ++i;
    return Bytes.compare(i, 7, "#begin[") == 0;
}

TEST(LoadP2000, CorpusFilesLoadWithAllRangesAndPositions)
{
    if (!SharedAvailable("gaeb-corpus"))
        GTEST_SKIP() << "GAEB corpus not available";
    const std::vector<std::string> files = FilesWithExtensions(
        SharedPath("gaeb-corpus"), {"p81", "p82", "p83", "p84", "p85", "p86", "d81", "d82", "d83", "d84", "d85", "d86"});
    std::size_t loaded = 0;
    for (const std::string& file : files) {
        const std::string bytes = ReadTextFile(file);
        if (!StartsAsP2000(bytes))
            continue; // a D8x file in GAEB 90 form
        SCOPED_TRACE(file);
        std::unique_ptr<TGaebDoc> doc;
        // Every file must load without an exception, and its ranges and positions must equal the
        // begin lines counted on the raw bytes, so no block may be lost to the depth limits.
        ASSERT_NO_THROW(doc = LoadP2000(file));
        std::size_t ranges = 0;
        std::size_t positions = 0;
        CountItems(doc->Items, ranges, positions);
        EXPECT_EQ(ranges, CountBlocks(bytes, "LVBereich"));
        EXPECT_EQ(positions, CountBlocks(bytes, "Position"));
        EXPECT_GT(positions, 0u);
        ++loaded;
    }
    // Fails when every corpus file was skipped.
    EXPECT_GT(loaded, 0u);
}

} // namespace

// Some programs give a range its title only in the text block BezTx, plain or
// RTF; a Bez line wins where both are given.
TEST(TP2Builder, RangeTitleFromItsTextBlock)
{
    std::unique_ptr<TGaebDoc> doc = LoadP2000(FixturePath("p2000/range_titles_in_beztx.p83"));
    ASSERT_EQ(doc->Items.size(), 3u);
    EXPECT_EQ(S8(doc->Items[0]->Kurztext), "Erdarbeiten");
    EXPECT_EQ(S8(doc->Items[1]->Kurztext), "KG 440 Elektrische Anlagen Gebäude Bauteil 1");
    EXPECT_EQ(S8(doc->Items[2]->Kurztext), "KG 442 Photovoltaikanlage");
    // Reading a title from BezTx must leave the range's own children in place.
    EXPECT_EQ(doc->Items[1]->Children.size(), 1u);
}

// Continuation lines of a multi-line value lose the indentation of their key
// line; blanks beyond it are part of the value.
TEST(TP2Builder, IndentedLinesOfALongText)
{
    std::unique_ptr<TGaebDoc> doc = LoadP2000(FixturePath("p2000/vendor_keys_and_sums.p83"));
    const TGaebItem& pos = *doc->Items[0]->Children[0];
    // Blanks beyond the key line's indentation survive into the paragraphs: two before each dash
    // and four before the wrapped line.
    EXPECT_EQ(ParaTexts(pos.Langtext),
        (std::vector<std::string>{"Ausstattung:", "  - 1 Toilette", "  - 1 Waschbecken", "    mit Anschluss", "Ende"}));
}
