/*
 * Checks the text encoders the writers use: rich text to RTF and to XML markup, character escapes,
 * decimals with point and comma, price decimals and gross totals, dates taken from a fixed stamp
 * instead of the clock, and the forms of an OZ. Each check compares the output for hand-picked
 * inputs with the expected text.
 */
#include "write/GaebEncode.h"

#include "model/Clock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TRichPara Para(std::initializer_list<TRun> Runs)
{
    TRichPara p;
    p.Runs = Runs;
    return p;
}

TRichPara Picture()
{
    // The four bytes come back as hex in RTF and as Base64 in markup.
    return TRichPara::Picture(ikPng, "\x89PNG");
}

const TDateTime Stamp {2026, 3, 7, 9, 5, 4};

} // namespace

TEST(GaebEncode, RichToRtfWritesHeaderParagraphsAndStyles)
{
    EXPECT_EQ(S8(RichToRtf({})), "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n}");
    TRichText paras {Para({MakeRun(u"A{b}\\", {}), MakeRun(U("fett\tä"), {rsBold, rsUnderline})}), Picture(), Para({}),
        Para({MakeRun(u"kursiv", {rsItalic})})};
    // Braces and backslash are escaped, the tab becomes \tab and ä its Windows-1252 code. Styled
    // runs form a group, and the picture paragraph gets no font size.
    EXPECT_EQ(S8(RichToRtf(paras)),
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
        "\\pard\\plain\\fs20 A\\{b\\}\\\\{\\b\\ul fett\\tab \\'e4}\\par\r\n"
        "\\pard\\plain{\\pict\\pngblip\r\n89504e47\r\n}\\par\r\n"
        "\\pard\\plain\\fs20 \\par\r\n"
        "\\pard\\plain\\fs20 {\\i kursiv}\\par\r\n"
        "}");
}

TEST(GaebEncode, RtfEscapeCharacters)
{
    struct {
        std::u16string In;
        std::string Out;
    } cases[] = {
        {U("ä€"), "\\'e4\\'80"},
        {std::u16string(1, char16_t(1)), "\\'01"},
        {std::u16string(1, char16_t(0x4E2D)), "\\u20013?"},
        {std::u16string(1, char16_t(0xFFFD)), "\\u-3?"},
        {u"a\r\nb", "ab"},
        {u"?", "?"},
        {std::u16string(1, char16_t(0x202F)) + char16_t(0x2212), "\\u8239\\'20\\u8722\\'2d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Out);
        EXPECT_EQ(S8(RtfEscape(c.In)), c.Out);
    }
}

TEST(GaebEncode, RichToMarkup)
{
    TRichText paras {Para({MakeRun(u"A&B", {}), MakeRun(u"x\ny", {rsBold, rsItalic, rsUnderline})}), Picture(), Para({})};
    EXPECT_EQ(S8(RichToMarkup(paras)),
        "<p><span>A&amp;B</span><span style=\"font-weight:bold;font-style:italic;text-decoration:underline;\">x\ny</span></p>"
        "<p><image Type=\"image/png\">iVBORw==</image></p><p></p>");
}

TEST(GaebEncode, Escapes)
{
    // The apostrophe is left as it is.
    EXPECT_EQ(S8(XmlEscape(u"&<>\"'")), "&amp;&lt;&gt;&quot;'");
    // Control characters other than tab, CR and LF are dropped, and so is U+FFFE.
    EXPECT_EQ(S8(XmlEscape(u"a\x01\tb\x0C\r\n\uFFFEc")), "a\tb\r\nc");
    EXPECT_EQ(S8(EscapeAmp(u"A & B <c>")), "A &#38; B <c>");
}

TEST(GaebEncode, FormatDecimalRoundsOnSeventeenDigits)
{
    // Only exact halves such as 0.125 and 0.5 round away from zero. The doubles for 2.675, 1.005
    // and 9.995 lie slightly below the decimal and round down. A negative value that rounds to
    // zero loses its sign, and 123456789012345678 keeps 17 significant digits.
    struct {
        double Value;
        int Decimals;
        const char* Point;
    } cases[] = {
        {1234.5, 2, "1234.50"}, {0.125, 2, "0.13"}, {7, 3, "7.000"}, {2.675, 2, "2.67"}, {1.005, 2, "1.00"},
        {-0.125, 2, "-0.13"}, {-0.001, 2, "0.00"}, {0, 2, "0.00"}, {9.995, 2, "9.99"}, {9.9951, 2, "10.00"},
        {99999999999.999, 3, "99999999999.999"}, {1e-9, 3, "0.000"}, {123456789012345678.0, 2, "123456789012345680.00"},
        {12.345, 3, "12.345"}, {0.5, 0, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Point);
        EXPECT_EQ(S8(FormatDecPoint(c.Value, c.Decimals)), c.Point);
        std::string comma = c.Point;
        for (char& ch : comma)
            if (ch == '.')
                ch = ',';
        EXPECT_EQ(S8(FormatDecComma(c.Value, c.Decimals)), comma);
    }
}

TEST(GaebEncode, PriceDecimalsAndGrossTotal)
{
    EXPECT_EQ(PriceDecimals(12.34), 2);
    EXPECT_EQ(PriceDecimals(12.345), 3);
    // A remainder in the tenth decimal does not count as a third decimal.
    EXPECT_EQ(PriceDecimals(12.3400000001), 2);

    TGaebDoc doc;
    auto& pos = *doc.Items.emplace_back(std::make_unique<TGaebItem>(gkPosition));
    pos.EP = 10.05;
    pos.HasEP = true;
    pos.Menge = 3;
    pos.HasMenge = true; // 30.15 net, VAT 5.7285 -> 5.73
    EXPECT_NEAR(GrossTotal(doc), 35.88, 1e-9);
    doc.UStSatz = 7;
    EXPECT_NEAR(GrossTotal(doc), 32.26, 1e-9); // VAT 2.1105 -> 2.11
}

TEST(GaebEncode, DatesFollowTheStamp)
{
    EXPECT_EQ(S8(XmlDate(u"15.03.2024", Stamp)), "2024-03-15");
    // A date not in two-digit day and month form falls back to the stamp's date, like an empty
    // one.
    EXPECT_EQ(S8(XmlDate(u"1.2.2024", Stamp)), "2026-03-07");
    EXPECT_EQ(S8(XmlDate(u"", Stamp)), "2026-03-07");
    EXPECT_EQ(S8(TodayIso(Stamp)), "2026-03-07");
    EXPECT_EQ(S8(TodayGerman(Stamp)), "07.03.2026");
    EXPECT_EQ(S8(NowHms(Stamp)), "09:05:04");
    EXPECT_EQ(S8(NowHm(Stamp)), "09:05");
}

TEST(GaebEncode, OZForms)
{
    EXPECT_EQ(SplitOZ(u" 01. .02 .0010A"), (std::vector<std::u16string_view> {u"01", u"02", u"0010A"}));
    // Leading zeros go, keeping the last digit, and the part is right-aligned; a part longer than
    // the width stays whole.
    EXPECT_EQ(S8(PadOZPart(u"A1", 4)), "  A1");
    EXPECT_EQ(S8(PadOZPart(u"12345", 2)), "12345");
    EXPECT_EQ(S8(PadOZPart(u"000", 3)), "  0");
    EXPECT_EQ(S8(LastOZPart(u"01.02.0010")), "10");
    // Leading zeros are stripped from a numeric part only, and an empty OZ gives "1".
    EXPECT_EQ(S8(LastOZPart(u"01.0010A")), "0010A");
    EXPECT_EQ(S8(LastOZPart(u"")), "1");

    const std::vector<int> lens {2, 2, 4};
    // With widths {2, 2, 4} a range fills the level widths in order and a position takes the last
    // width. "01.0010" gives " 1", two blanks for the missing level and "  10". Levels beyond the
    // widths are dropped.
    struct {
        TGaebItemKind Kind;
        const char16_t* OZ;
        const char* P2000;
    } cases[] = {
        {gkBereich, u"01", " 1"}, {gkBereich, u"01.02", " 1 2"}, {gkPosition, u"01.02.0010", " 1 2  10"},
        {gkPosition, u"01.0010", " 1    10"}, {gkPosition, u"5", "       5"},
        {gkPosition, u"01.02.03.0010", " 1 2  10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.P2000);
        TGaebItem item(c.Kind);
        item.OZ = c.OZ;
        EXPECT_EQ(S8(FormatP2000OZ(item, lens)), c.P2000);
    }
    TGaebItem raw(gkPosition);
    raw.OZ = u"01.02.0010";
    raw.OZRaw = u"01020010 ";
    // A raw OZ is written as it stands, with or without widths; lacking both, the OZ text is kept.
    EXPECT_EQ(S8(FormatP2000OZ(raw, lens)), "01020010 ");
    EXPECT_EQ(S8(FormatP2000OZ(raw, {})), "01020010 ");
    raw.OZRaw.clear();
    EXPECT_EQ(S8(FormatP2000OZ(raw, {})), "01.02.0010");
}

TEST(GaebEncode, SplitRNoSeparatesTheIndexLetter)
{
    // The index is what lies beyond the item width of the last part: "0010A" in width 4 splits
    // into "10" and "A", and "12345" into "1234" and "5". "1a" fits and keeps its letter, and
    // without widths nothing is split off.
    struct {
        const char16_t* OZ;
        std::vector<int> Lens;
        const char* Part;
        const char* Index;
    } cases[] = {
        {u"01.02.0010A", {2, 2, 4}, "10", "A"},
        {u"01.02.0010", {2, 2, 4}, "10", ""},
        {u"01.1a", {2, 4}, "1a", ""},
        {u"01.12345", {2, 4}, "1234", "5"}, // one character beyond the item width
        {u"10A", {}, "10A", ""},
        {u"", {2, 4}, "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(S8(c.OZ));
        TGaebItem item(gkPosition);
        item.OZ = c.OZ;
        TRNo r = SplitRNo(item, c.Lens);
        EXPECT_EQ(S8(r.Part), c.Part);
        EXPECT_EQ(S8(r.Index), c.Index);
    }
}
