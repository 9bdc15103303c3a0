#include "read/GaebXmlDom.h"

#include "read/GaebCodepage.h"
#include "read/GaebXmlReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The decoders work eight bytes at a time where they can; every mix of
// blanks, controls, multi-byte and broken sequences must give what the plain
// conversion gives.
TEST(AppendUtf8, MatchesPlainConversion)
{
    const std::string pieces[] = {"a", "b", " ", "  ", "\t", "\n", "\r\n", "!", "\xC3\xA4", "\xE2\x82\xAC",
                                  "\xF0\x9F\x98\x80", "\xFF", "\xC3", "\xE2\x82", "\xED\xA0\x80", "xmlns"};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string s;
        int n = static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i)
            s += pieces[random() % std::size(pieces)];
        SCOPED_TRACE(s);
        std::u16string plain = u"<";
        AppendUtf8(plain, s);
        ASSERT_EQ(plain, u"<" + Utf8ToU16(s));
        std::u16string collapsed = u"<";
        AppendUtf8Collapsed(collapsed, s);
        ASSERT_EQ(collapsed, u"<" + CollapseSpaces(Utf8ToU16(s)));
    }
}

} // namespace
