/*
 * Checks the Windows-1252 table in both directions, the choice of code page by number with
 * Windows-1252 for unknown numbers, and the UTF-8 round trip, where bad bytes become U+FFFD.
 */
#include "read/GaebCodepage.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, TableAndLatin1)
{
    EXPECT_EQ(Cp1252ToChar(0x80), u'\u20AC');
    EXPECT_EQ(Cp1252ToChar(0x81), u'\u0081');
    EXPECT_EQ(Cp1252ToChar(0xE4), u'\u00E4');
    // Cp1252ToString takes a start and a count: -1 or a count past the end reads to the end, and 0
    // gives an empty string.
    EXPECT_EQ(Cp1252ToString("\x80\x96xyz", 1, 2), u"\u2013x");
    EXPECT_EQ(Cp1252ToString("abc", 1, -1), u"bc");
    EXPECT_EQ(Cp1252ToString("abc", 2, 10), u"c");
    EXPECT_EQ(Cp1252ToString("abc", 1, 0), u"");
}

TEST(Cp1252, CharactersWithoutByteBecomeSubstitutes)
{
    EXPECT_EQ(StringToCp1252(u"\u20AC\u2013\u2009\u2212\u4E2D"), "\x80\x96\x20\x2D\x3F");
    EXPECT_EQ(StringToCp1252(u"\u0081\U0001F600"), "???");
    EXPECT_EQ(CharToCp1252(u'\u00FC'), 0xFC);
}

TEST(BytesToString, OtherCodePagesAndFallback)
{
    EXPECT_EQ(BytesToString("\x84\xFD", 850), u"\u00E4\u00B2");
    EXPECT_EQ(BytesToString("\xE4", 1252), u"\u00E4");
    EXPECT_EQ(BytesToString("\xE4", 0), u"\u00E4");
    EXPECT_EQ(BytesToString("\xC6", 1251), u"\u0416");
    EXPECT_EQ(BytesToString("\x80", 99999), u"\u20AC");
}

TEST(Utf8, RoundTripAndInvalidInput)
{
    std::u16string s = u"Stra\u00DFe \u20AC \U0001F600";
    EXPECT_EQ(Utf8ToU16(U16ToUtf8(s)), s);
    EXPECT_EQ(Utf8ToU16("a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
}

} // namespace
