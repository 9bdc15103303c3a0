/*
 * Tests the readers that turn GAEB texts into paragraphs: TextToParas reads a text as RTF when its
 * first non-blank characters open an RTF group, in any case, and otherwise as plain text with
 * entity references decoded. TextToPlain must give the same single line that ParasToPlain makes of
 * those paragraphs, and DecodeEntities is checked on its own. Dump flattens paragraphs into one
 * marked-up string so each case compares a single value, and HexToBytes rebuilds picture bytes for
 * comparing raw image data.
 */
#include "read/GaebRtf.h"

#include "read/GaebCodepage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Paragraphs as one readable text: paragraphs separated by "|", bold, italic and
// underlined runs marked <b>, <i>, <u>, a picture as [png WxH N].
std::string Dump(const TRichText& Paras)
{
    std::string out;
    for (std::size_t p = 0; p < Paras.size(); ++p) {
        if (p > 0)
            out += "|";
        const TRichPara& para = Paras[p];
        // Dumping also checks that image paragraphs carry no runs and that no text run is empty.
        if (para.IsImage()) {
            const TRichImage& image = *para.Image;
            out += image.Kind == ikPng ? "[png " : "[jpeg ";
            // W and H are cast to int, so any fraction is cut off in the dump.
            out += std::to_string(static_cast<int>(image.W)) + "x" + std::to_string(static_cast<int>(image.H)) + " " +
                   std::to_string(image.Data.size()) + "]";
            EXPECT_TRUE(para.Runs.empty());
            continue;
        }
        for (const TRun& run : para.Runs) {
            EXPECT_FALSE(run.Text.empty());
            std::string open, close;
            // Tags open in bold, italic, underline order and close in reverse, so <b><i>a</i></b>
            // stands for one bold italic run.
            if (run.Style.Has(rsBold)) { open += "<b>"; close = "</b>" + close; }
            if (run.Style.Has(rsItalic)) { open += "<i>"; close = "</i>" + close; }
            if (run.Style.Has(rsUnderline)) { open += "<u>"; close = "</u>" + close; }
            out += open + S8(run.Text) + close;
        }
    }
    return out;
}

struct TRtfCase {
    const char* Name;
    const char* Input; // UTF-8; RTF texts here use only ASCII
    const char* Expected;
};

// 1x1 RGB PNG, a complete file.
constexpr const char* kTinyPngHex =
    "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de"
    "0000000c49444154789c63f8cfc0000003010100c9fe92ef0000000049454e44ae426082";
// The start of a JFIF file: SOI, APP0 "JFIF".
constexpr const char* kJpegHeadHex = "ffd8ffe000104a46494600010100000100010000ffd9";

// Reads two hex digits at a time; an odd last digit is ignored, and std::stoi throws on a pair
// that is not hex. The PNG text holds 138 digits, giving the 69 bytes the picture cases expect.
std::string HexToBytes(std::string_view Hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < Hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(Hex.substr(i, 2)), nullptr, 16));
    return out;
}

TEST(TextToParas, Cases)
{
    const std::string png = kTinyPngHex;
    // Goal sizes come out as one twentieth of their value: 1440 by 720 gives 72x36, picscalex50
    // halves only the width to 36, and the JPEG's 400 by 200 gives 20x10.
    const std::string pict = std::string("{\\rtf1{\\pict\\pngblip\\picwgoal1440\\pichgoal720 ") + png + "}}";
    const std::string pictScaled =
        std::string("{\\rtf1{\\pict\\pngblip\\picscalex50\\picwgoal1440\\pichgoal720\r\n") + png + "}}";
    const std::string pictNoGoal = std::string("{\\rtf1{\\pict\\pngblip ") + png + "}}";
    // Scale factors of 0 and -5 are treated as 100, so the size stays 72x36.
    const std::string pictZeroScale = std::string("{\\rtf1{\\pict\\pngblip\\picscalex0\\picscaley-5\\picwgoal1440\\pichgoal720 ") + png + "}}";
    const std::string jpeg = std::string("{\\rtf1{\\pict\\jpegblip\\picwgoal400\\pichgoal200 ") + kJpegHeadHex + "}}";
    // The case expects neither the picture in the starred shppict group nor the one in nonshppict
    // to appear.
    const std::string shp = std::string("{\\rtf1{\\*\\shppict{\\pict\\pngblip ") + png + "}}{\\nonshppict{\\pict\\pngblip " + png + "}}}";
    // The blipuid sub group is skipped without ending the picture; goals of 20 give 1x1.
    const std::string pictSub = std::string("{\\rtf1{\\pict{\\*\\blipuid 0123456789abcdef}\\pngblip\\picwgoal20\\pichgoal20 ") + png + "}}";
    // \bin4 skips the next four raw bytes, \x01, \x02, the brace and \x03, so that brace does not
    // close the group; only the eight hex digits after it form data, 4 bytes.
    const std::string pictBin = "{\\rtf1{\\pict\\pngblip\\bin4 \x01\x02}\x03 89504e47}}";

    const TRtfCase cases[] = {
        // choosing the reader
        {"rtf after blanks and line break", "  \r\n{\\rtf1 Hallo}", "Hallo"},
        {"rtf start ignores case", "{\\RTF1 x}", "x"},
        {"plain text with reference", "Beton &amp; Stahl", "Beton & Stahl"},
        {"plain text keeps leading blanks", "  eins\r\n\r\nzwei  \rdrei", "  eins||zwei|drei"},
        {"rtf-like text later in line is plain", "x {\\rtf1 y}", "x {\\rtf1 y}"},
        // structure and styles
        {"bold toggle", "{\\rtf1 a\\b b\\b0 c\\par d}", "a<b>b</b>c|d"},
        {"italic underline", "{\\rtf1 \\i x\\ul y\\ulnone z\\i0\\ulw w\\ul0 v}", "<i>x</i><i><u>y</u></i><i>z</i><u>w</u>v"},
        {"group restores style", "{\\rtf1 a{\\b b}c}", "a<b>b</b>c"},
        {"plain resets style", "{\\rtf1 \\b\\i a\\plain b}", "<b><i>a</i></b>b"},
        {"second blank after word is text", "{\\rtf1 \\b  x}", "<b> x</b>"},
        {"blank after parameter is delimiter", "{\\rtf1 \\fs20 x}", "x"},
        {"words are case sensitive", "{\\rtf1 \\B x}", "x"},
        {"line sect page end paragraphs", "{\\rtf1 a\\line b\\sect c\\page d}", "a|b|c|d"},
        {"empty paragraph between", "{\\rtf1 a\\par\\par b\\par\\par}", "a||b"},
        {"backslash at line end is par", "{\\rtf1 a\\\r\nb}", "a|b"},
        {"line breaks in source are ignored", "{\\rtf1 a\r\nb\nc\rd}", "abcd"},
        {"table row", "{\\rtf1 \\trowd A\\cell B\\cell\\row C}", "A\tB\t|C"},
        {"tab", "{\\rtf1 a\\tab b\tc}", "a\tb\tc"},
        {"symbols", "{\\rtf1 \\\\\\{\\}\\_\\~\\-x}", "\\{}-\xC2\xA0x"},
        {"typographic words",
         "{\\rtf1 \\bullet\\endash\\emdash\\lquote\\rquote\\ldblquote\\rdblquote\\enspace\\emspace\\qmspace|}",
         "\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D   |"},
        // characters
        {"unicode with fallback", "{\\rtf1 \\u8364?x}", "\xE2\x82\xAC" "x"},
        {"unicode without fallback", "{\\rtf1 \\uc0\\u8364?x}", "\xE2\x82\xAC?x"},
        {"unicode negative", "{\\rtf1 \\u-4064?}", "\xEF\x80\xA0"},
        {"unicode with two fallback chars", "{\\rtf1 \\uc2\\u228 aex}", "\xC3\xA4x"},
        {"unicode fallback as hex escape", "{\\rtf1 \\u8364\\'80x}", "\xE2\x82\xAC" "x"},
        {"uc is group local", "{\\rtf1 {\\uc0 \\u228 a}\\u228 ab}", "\xC3\xA4" "a" "\xC3\xA4" "b"},
        {"hex escape default code page", "{\\rtf1 \\'e4\\'80\\'E4}", "\xC3\xA4\xE2\x82\xAC\xC3\xA4"},
        {"hex escape code page 1250", "{\\rtf1\\ansi\\ansicpg1250 \\'a5\\'b9\\'e4}", "\xC4\x84\xC4\x85\xC3\xA4"},
        {"hex escape code page 1251", "{\\rtf1\\ansi\\ansicpg1251 \\'c6\\'e4}", "\xD0\x96\xD0\xB4"},
        {"code page outlives its group", "{\\rtf1{\\ansicpg1251}\\'c6}", "\xD0\x96"},
        {"unknown code page is 1252", "{\\rtf1\\ansicpg99999 \\'e4\\'80}", "\xC3\xA4\xE2\x82\xAC"},
        {"code page 0 is 1252", "{\\rtf1\\ansicpg1251\\ansicpg0 \\'e4}", "\xC3\xA4"},
        {"invalid hex escape", "{\\rtf1 \\'zzx}", "?x"},
        {"truncated hex escape", "{\\rtf1 a\\'e", "a"},
        {"backslash at end", "{\\rtf1 a\\", "a"},
        // skipped destinations
        {"font table", "{\\rtf1{\\fonttbl{\\f0 Arial;}}x}", "x"},
        {"font table in capitals", "{\\rtf1{\\FONTTBL{\\f0 Arial;}}x}", "x"},
        {"generator with star", "{\\rtf1{\\*\\generator Writer 1.0;}x}", "x"},
        {"info", "{\\rtf1{\\info{\\title T}{\\author A}}x}", "x"},
        {"unknown star destination", "{\\rtf1{\\*\\foo bar\\par}x}", "x"},
        {"field instruction dropped, result kept",
         "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Link}}}", "Link"},
        {"header and footer", "{\\rtf1{\\header H}{\\footerr F}x}", "x"},
        {"star at top level skips the rest", "{\\rtf1 a\\*b\\par c}", "a"},
        // hidden and list text
        {"hidden text", "{\\rtf1 \\v hidden\\v0 shown}", "shown"},
        {"plain ends hidden", "{\\rtf1 \\v hidden\\plain shown}", "shown"},
        {"hidden ends with group", "{\\rtf1 {\\v hidden}shown}", "shown"},
        {"list bullet", "{\\rtf1 {\\pntext\\f3\\'b7\\tab}Item\\par}", "\xE2\x80\xA2 Item"},
        {"listtext bullet glyphs", "{\\rtf1 {\\listtext \\'a7\\'d8\\'fc\\tab}x}", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2 x"},
        {"listtext ignores hidden", "{\\rtf1 \\v{\\listtext 1.\\tab}x\\v0 y}", "1. y"},
        {"old list definition skipped", "{\\rtf1 {\\*\\pn\\pnlvlblt{\\pntxtb \\'b7}}x}", "x"},
        // binary data
        {"bin in skipped group", "{\\rtf1{\\*\\foo\\bin3 {}}x}y}", "y"},
        {"bin zero skips nothing", "{\\rtf1{\\*\\foo\\bin0 }x}", "x"},
        {"bin negative skips nothing", "{\\rtf1{\\*\\foo\\bin-2 }x}", "x"},
        {"bin past the end", "{\\rtf1 a{\\*\\foo\\bin99999 }}", "a"},
        {"bin in text is ignored", "{\\rtf1 \\bin2 ab}", "ab"},
        // pictures
        {"png picture", pict.c_str(), "[png 72x36 69]"},
        {"png picture scaled", pictScaled.c_str(), "[png 36x36 69]"},
        {"png picture without goal", pictNoGoal.c_str(), "[png 0x0 69]"},
        {"scaling below 1 counts as 100", pictZeroScale.c_str(), "[png 72x36 69]"},
        {"jpeg picture", jpeg.c_str(), "[jpeg 20x10 22]"},
        {"metafile dropped", "{\\rtf1 a{\\pict\\wmetafile8\\picwgoal100\\pichgoal100 0100090000}b}", "ab"},
        {"picture in star and nonshppict groups dropped", shp.c_str(), ""},
        {"picture with sub group", pictSub.c_str(), "[png 1x1 69]"},
        {"picture bin data skipped", pictBin.c_str(), "[png 0x0 4]"},
        {"odd last hex digit dropped", "{\\rtf1{\\pict\\pngblip 89504}}", "[png 0x0 2]"},
        {"one hex digit is no picture", "{\\rtf1{\\pict\\pngblip 8}}", ""},
        {"text around picture", "{\\rtf1 a{\\pict\\pngblip 8950}b\\par c}", "a|[png 0x0 2]|b|c"},
        {"par after picture absorbed", "{\\rtf1 a\\par{\\pict\\pngblip 8950}\\par b}", "a|[png 0x0 2]|b"},
        {"unclosed picture dropped", "{\\rtf1 a\\par{\\pict\\pngblip 8950", "a"},
        {"huge parameter saturates", "{\\rtf1{\\pict\\pngblip\\picwgoal99999999999999\\pichgoal20 8950}}",
         "[png 107374184x1 2]"},
        // broken structure
        {"unterminated groups", "{\\rtf1 abc {\\b def", "abc <b>def</b>"},
        {"unmatched closing brace", "{\\rtf1 a}}b\\b c}", "ab<b>c</b>"},
    };
    for (const TRtfCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // U converts each case's UTF-8 source to UTF-16 before reading.
        EXPECT_EQ(Dump(TextToParas(U(c.Input))), c.Expected);
    }
}

// Short texts are read only as one line; it must be the line of the paragraphs.
TEST(TextToPlain, SameLineAsTheParagraphsGive)
{
    // Covers empty text, entity references, blank lines with leading and trailing blanks, an
    // unknown entity, styled RTF with empty paragraphs, and RTF after blanks holding a table row.
    for (const char* text : {"", "Beton &amp; Stahl", "  Zeile 1\r\n\r\n  Zeile\t2  \r\n", "&#228;&unbekannt; x",
                             "{\\rtf1 a{\\b b}\\par\\par c\\tab d}", "  \r\n {\\rtf1\\ansi\\'e4\\cell x\\row}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TextToPlain(U(text)), ParasToPlain(TextToParas(U(text))));
    }
}

TEST(TextToParas, PictureBytesAreTheFile)
{
    // Goals of 300 give 15 by 15, again one twentieth.
    const std::string rtf = std::string("{\\rtf1{\\pict\\pngblip\\picwgoal300\\pichgoal300 ") + kTinyPngHex + "}}";
    TRichText paras = TextToParas(U(rtf));
    ASSERT_EQ(paras.size(), 1u);
    EXPECT_EQ(paras[0].Image->Kind, ikPng);
    EXPECT_EQ(paras[0].Image->Data, HexToBytes(kTinyPngHex));
    EXPECT_FLOAT_EQ(paras[0].Image->W, 15.0f);
    EXPECT_FLOAT_EQ(paras[0].Image->H, 15.0f);

    // Upper-case digits, line breaks and blanks inside the hex data.
    TRichText jpeg = TextToParas(u"{\\rtf1{\\pict\\jpegblip FFD8\r\nFF E0\n}}");
    ASSERT_EQ(jpeg.size(), 1u);
    EXPECT_EQ(jpeg[0].Image->Kind, ikJpeg);
    EXPECT_EQ(jpeg[0].Image->Data, std::string("\xFF\xD8\xFF\xE0"));
}

TEST(TextToParas, CodePageBelongsToItsText)
{
    // Decoded code pages are remembered between texts; each text still starts in 1252,
    // also after more code pages than are remembered.
    for (int round = 0; round < 2; ++round) {
        // Each round first decodes \'c6 in code page 1251, then a text without ansicpg must decode
        // it in 1252 again rather than in the code page just used.
        EXPECT_EQ(S8(TextToParas(u"{\\rtf1\\ansicpg1251 \\'c6}")[0].PlainText()), "\xD0\x96");
        EXPECT_EQ(S8(TextToParas(u"{\\rtf1 \\'c6}")[0].PlainText()), "\xC3\x86");
        // Ten further code pages are decoded in between, so the second round repeats both checks
        // after them.
        for (int cp : {1250, 1253, 1254, 1255, 1256, 1257, 1258, 866, 850, 437})
            TextToParas(U("{\\rtf1\\ansicpg" + std::to_string(cp) + " \\'c6}"));
    }
    // Two ansicpg words in one text each apply to the escape after them, with no group in between.
    EXPECT_EQ(S8(TextToParas(u"{\\rtf1\\ansicpg1253 \\'e1\\ansicpg1251 \\'e1}")[0].PlainText()), "\xCE\xB1\xD0\xB1");
}

TEST(TextToParas, OneTextSwitchingAmongManyCodePages)
{
    // Eleven code pages in turn, three rounds: each escape in its own code page.
    const struct {
        int CodePage;
        const char* E4;
    } pages[] = {{1250, "ä"}, {1251, "д"}, {1253, "δ"}, {1254, "ä"}, {1255, "ה"}, {1257, "ä"},
                 {437, "Σ"},  {850, "õ"},  {866, "ф"},  {28605, "ä"}, {874, "ไ"}};
    std::string rtf = "{\\rtf1";
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        for (const auto& p : pages) {
            rtf += "\\ansicpg" + std::to_string(p.CodePage) + " \\'e4";
            expected += p.E4;
        }
        // 70000 and -5 are no known code pages, so both escapes fall back to 1252.
        rtf += "\\ansicpg70000 \\'e4\\ansicpg-5 \\'e4";
        expected += "ää";
    }
    TRichText paras = TextToParas(U(rtf + "}"));
    ASSERT_EQ(paras.size(), 1u);
    EXPECT_EQ(S8(paras[0].PlainText()), expected);
}

TEST(TextToParas, UnicodeOutsideBasicPlaneAsSurrogatePair)
{
    TRichText paras = TextToParas(u"{\\rtf1 \\u-10179?\\u-8704?}");
    ASSERT_EQ(paras.size(), 1u);
    EXPECT_EQ(paras[0].PlainText(), u"\U0001F600");
}

TEST(TextToParas, RunsOfOneStyleAreMerged)
{
    // Adjacent runs of one style merge across group bounds: the two bold groups become bc, and d
    // joins the plain escaped character, leaving three runs.
    TRichText paras = TextToParas(u"{\\rtf1 a{\\b b}{\\b c}{d}\\'e4}");
    ASSERT_EQ(paras.size(), 1u);
    ASSERT_EQ(paras[0].Runs.size(), 3u);
    EXPECT_EQ(paras[0].Runs[0], MakeRun(u"a", TRunStyle()));
    EXPECT_EQ(paras[0].Runs[1], MakeRun(u"bc", TRunStyle{rsBold}));
    EXPECT_EQ(paras[0].Runs[2], MakeRun(u"d\u00E4", TRunStyle()));
}

TEST(TextToParas, HostileInputStaysBounded)
{
    // Deep nesting, long words and digit runs, and an endless hex run must neither
    // overflow the stack nor fail.
    std::u16string deep = u"{\\rtf1 ";
    // 200000 nested groups around one letter must be read without exhausting the stack and still
    // give x.
    deep += std::u16string(200000, u'{') + u"x" + std::u16string(200000, u'}');
    EXPECT_EQ(Dump(TextToParas(deep)), "x");

    // A control word of 100000 letters with a 100001-digit parameter is dropped whole, leaving y.
    std::u16string longWord = u"{\\rtf1 \\" + std::u16string(100000, u'b') + u"1" + std::u16string(100000, u'9') + u" y}";
    EXPECT_EQ(Dump(TextToParas(longWord)), "y");

    // 1000001 hex digits give 500000 bytes, the odd last digit being dropped.
    std::u16string hex = u"{\\rtf1{\\pict\\pngblip " + std::u16string(1000001, u'a') + u"}}";
    TRichText paras = TextToParas(hex);
    ASSERT_EQ(paras.size(), 1u);
    EXPECT_EQ(paras[0].Image->Data.size(), 500000u);

    // 100000 unmatched closing braces are ignored, so reading goes on into b and the picture after
    // them.
    std::u16string closers = u"{\\rtf1 a" + std::u16string(100000, u'}') + u"b{\\pict\\pngblip 8950}}";
    EXPECT_EQ(Dump(TextToParas(closers)), "ab|[png 0x0 2]");
}

TEST(TextToParas, WordProcessorFile)
{
    // A document as a word processor saves it: font, colour and list tables,
    // stylesheet, info group, a bullet list, a table row, a picture in both the
    // modern (starred) and fallback forms, and one direct PNG picture.
    const std::u16string rtf = Cp1252ToString(ReadTextFile(FixturePath("rtf/word_processor.rtf")));
    TRichText paras = TextToParas(rtf);
    const std::string expected =
        "Mauerwerk der Au\xC3\x9F" "enw\xC3\xA4nde|"
        "Kalksandstein <b>KS 12-1,8</b>, <i>Format 2DF</i>, <u>vollfugig</u> vermauern.|"
        "|"
        "\xE2\x80\xA2 M\xC3\xB6rtelgruppe IIa|"
        "\xE2\x80\xA2 Sto\xC3\x9F" "fugen verm\xC3\xB6rtelt|"
        "|"
        "Dicke\tH\xC3\xB6he\t|"
        "17,5\xC2\xA0" "cm\t2,75\xC2\xA0m\t|"
        "[png 36x18 69]|"
        "Preis inkl. Ger\xC3\xBCst \xE2\x80\x93 " "\xE2\x80\x9E" "bauseits" "\xE2\x80\x9C" " \xE2\x82\xAC";
    EXPECT_EQ(Dump(paras), expected);
}

TEST(DecodeEntities, Cases)
{
    // Numeric references decode only up to U+FFFF and with at most ten characters from # to the
    // semicolon; named references ignore case, as &AMP; and &Amp; show. &#0;, unknown names, a
    // missing semicolon and malformed numbers stay as written, and decoding is a single pass, so
    // &amp;amp; gives &amp;.
    const std::pair<const char*, const char*> cases[] = {
        {"ohne Verweis", "ohne Verweis"},
        {"&#x41;&#X41;&#65;&AMP;", "AAA&"},
        {"&lt;&gt;&quot;&apos;&nbsp;&Amp;", "<>\"'\xC2\xA0&"},
        {"&#xE4;&#228;&#0228;", "\xC3\xA4\xC3\xA4\xC3\xA4"},
        {"&#0;", "&#0;"},
        {"&#x1F600;", "&#x1F600;"},
        {"&#65536;&#xFFFF;", "&#65536;\xEF\xBF\xBF"},
        {"&foo;", "&foo;"},
        {"A & B", "A & B"},
        {"&amp", "&amp"},
        {"&amp &lt;", "&amp <"},
        {"&&amp;", "&&"},
        {"&;&#;&#x;&#-65;&#+65;&#6a;", "&;&#;&#x;&#-65;&#+65;&#6a;"},
        {"&amp;amp;", "&amp;"},
        {"&#000000065;", "A"},      // ten characters before the semicolon
        {"&#0000000065;", "&#0000000065;"}, // eleven
        {"&#x00000041;", "A"},
        {"&#99999999999;", "&#99999999999;"},
        {"Ende &", "Ende &"},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(S8(DecodeEntities(U(in))), expected);
    }
}

} // namespace
