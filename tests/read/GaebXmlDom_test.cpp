#include "read/GaebXmlDom.h"

#include "read/GaebCodepage.h"
#include "read/GaebXmlReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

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

// The markup is written as UTF-8 in the pieces the DOM prints; wherever a
// piece ends (inside characters of every length and broken sequences) the
// bytes are those of the UTF-16 markup encoded.
TEST(AppendNodeXmlUtf8, SameAsTheMarkupEncoded)
{
    const std::string pieces[] = {"a", " ", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xFF", "\xC3", "\xE2\x82",
                                  "\x80", "&amp;", "</span><span>"};
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        const int n = static_cast<int>(random() % 20000);
        for (int i = 0; i < n; ++i)
            text += pieces[random() % std::size(pieces)];
        const std::string xml = "<GAEB><DetailTxt><Text><p><span>" + text + "</span></p></Text></DetailTxt></GAEB>";
        pugi::xml_document dom;
        ASSERT_TRUE(dom.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata,
                                    pugi::encoding_utf8));
        pugi::xml_node_struct* detail = dom.first_child().first_child().internal_object();
        std::string out = "vorher";
        AppendNodeXmlUtf8(out, detail);
        ASSERT_EQ(out, "vorher" + U16ToUtf8(NodeXml(detail, false)));
    }
}

} // namespace
