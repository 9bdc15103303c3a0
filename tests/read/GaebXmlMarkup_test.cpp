/*
 * Tests how DA XML text markup, given as pugixml nodes, becomes paragraphs of styled runs and
 * pictures through MarkupToParas. It also checks that MarkupToPlain gives the same line as
 * ParasToPlain does on those paragraphs. CollapseSpaces and StyleOf are tested alone as the
 * helpers for blanks and styles. Describe flattens a paragraph list into one string, so each
 * markup case fits in one table row.
 */
#include "read/GaebXmlReader.h"

#include "model/RichPicture.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Paragraphs as "para/para", runs as "run|run", a run's style as [B], [I], [U]
// in front, a picture as {KIND:bytes}.
std::string Describe(const TRichText& Paras)
{
    // For example, a paragraph with a plain run "Hallo " and a bold run "Welt" gives "Hallo
    // |[B]Welt". Style letters always come in the order B, I, U.
    std::string out;
    for (std::size_t p = 0; p < Paras.size(); ++p) {
        if (p > 0)
            out += "/";
        if (Paras[p].IsImage()) {
            // A picture shows its kind name and its byte count, not the bytes themselves, so
            // {JPEG:0} is a picture with no data.
            out += "{" + S8(std::u16string(ImageKindName(Paras[p].Image->Kind))) + ":" +
                   std::to_string(Paras[p].Image->Data.size()) + "}";
            // A picture paragraph has no runs to list.
            continue;
        }
        for (std::size_t r = 0; r < Paras[p].Runs.size(); ++r) {
            const TRun& run = Paras[p].Runs[r];
            if (r > 0)
                out += "|";
            std::string style;
            if (run.Style.Has(rsBold))
                style += "B";
            if (run.Style.Has(rsItalic))
                style += "I";
            if (run.Style.Has(rsUnderline))
                style += "U";
            if (!style.empty())
                out += "[" + style + "]";
            out += S8(run.Text);
        }
    }
    return out;
}

// The fragment gets a <Text> root because it may be bare text or several sibling elements.
// parse_ws_pcdata keeps whitespace-only text nodes, so the rules for blanks between paragraphs are
// exercised. Comments and processing instructions are parsed so the reader has to skip them.
// EXPECT_TRUE is used because gtest's ASSERT macros only work in functions that return void.
std::string Paras(const std::string& Content)
{
    pugi::xml_document doc;
    std::string xml = "<Text>" + Content + "</Text>";
    pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata |
                                                                           pugi::parse_comments | pugi::parse_pi);
    EXPECT_TRUE(r) << r.description();
    return Describe(MarkupToParas(doc.document_element().internal_object()));
}

// One row: the markup fragment and the Describe form it must give.
struct TMarkupCase {
    const char* Markup;
    const char* Expected;
};

TEST(MarkupToParas, Cases)
{
    // As the rows show, whitespace with a line break between paragraphs vanishes, but "   " alone
    // becomes a paragraph " ". An empty p in the middle stays as an empty paragraph, while empty
    // or blank ones at the ends are dropped. A table row is one paragraph, each cell ends in a
    // TAB, and the paragraphs of a cell are joined by a blank. font-weight bolder counts as bold
    // and 700 does not.
    const TMarkupCase cases[] = {
        {"<p>Hallo <b>Welt</b></p>", "Hallo |[B]Welt"},
        {"<p><span>A</span><span>B</span></p>", "AB"},
        {"<p><span>A</span> <span>B</span></p>", "A B"},
        {"<p><span>A</span><span> </span><span>B</span></p>", "A B"},
        {"Zeile 1\nZeile 2", "Zeile 1 Zeile 2"},
        {"<p>A</p>\n    <p>B</p>\n", "A/B"},
        {"<p>A</p>   <p>B</p>", "A/ /B"},
        {"<p>A<br/>B</p>", "A/B"},
        {"<p>A</p><p>B<br/></p>", "A/B"},
        {"<p>A</p><p></p><p>B</p>", "A//B"},
        {"<p></p><p/><p>A</p><p> </p><p/>", "A"},
        {"<table><tr><td>A</td><td>B</td></tr></table>", "A\tB\t"},
        {"<table><tr><th>K</th></tr><tr><td>1</td></tr></table>", "K\t/1\t"},
        {"<table><tr><td><p>A</p><p>B</p></td><td><p>1<br/>2</p></td></tr><tr><td><p/></td></tr><tr><td>x</td></tr></table>",
         "A B\t1 2\t/\t/x\t"},
        {"<p><span style=\"Font-Weight: Bold; font-style:italic\">x</span></p>", "[BI]x"},
        {"<span style=\"font-style:italic\"><b>x</b></span>", "[BI]x"},
        {"<b><span style=\"font-weight:normal\">x</span></b>", "[B]x"},
        {"<p><span style=\"font-weight:bolder\">x</span><span style=\"font-weight:700\">y</span></p>", "[B]x|y"},
        {"<p><span style=\"text-decoration: underline\">x</span></p>", "[U]x"},
        {"<u>u</u><strong>s</strong><em>e</em><i>i</i>", "[U]u|[B]s|[I]ei"},
        {"<p>A<img alt=\"x\">Bild</img>B<image><p>C</p></image></p>", "AB/{JPEG:0}"},
        {"<p>vor<image Type=\"image/gif\">R0lGODlh</image> nach</p><p>C</p>", "vor/{GIF:6}/ nach/C"},
        {"\n   \n", ""},
        {"<p>a&amp;b &#228;&lt;<![CDATA[<c>  d]]></p>", "a&b \xC3\xA4<<c> d"},
        {"<p>A<!-- Kommentar -->B<?pi x?></p>", "AB"},
        {"<div>A</div>B<br/>C", "A/B/C"},
        {"<P>A</P><B>b</B>", "A/[B]b"},
        {"<h:b xmlns:h=\"urn:x\">A</h:b>", "[B]A"},
        {"<p>A<br>unsichtbar</br>B</p>", "A/B"},
        {"<p> vorn</p><p>hinten \n\t</p>", " vorn/hinten "},
        // Within a line TABs are text; blanks fold, no-break spaces do not.
        {"<p>a\tb \t c\t\td</p>", "a\tb \t c\t\td"},
        {"<p>a  \u00A0b</p>", "a \u00A0b"},
    };
    for (const TMarkupCase& c : cases) {
        SCOPED_TRACE(c.Markup);
        EXPECT_EQ(Paras(c.Markup), c.Expected);
    }
}

TEST(MarkupToParas, MissingElementGivesNoParagraphs)
{
    // A null element gives an empty list and does not crash.
    EXPECT_TRUE(MarkupToParas(nullptr).empty());
}

// The 100000 nested spans would exhaust the stack if the reader recursed once per level. The
// expected "[B]x" also shows that the style of the outer b reaches the innermost text.
TEST(MarkupToParas, DeepNestingNeedsNoRecursion)
{
    std::string open, close;
    for (int i = 0; i < 100000; ++i) {
        open += "<span>";
        close += "</span>";
    }
    EXPECT_EQ(Paras("<b>" + open + "x" + close + "</b>"), "[B]x");
}

// Short texts are read straight into one line; it must be the line that
// ParasToPlain makes of the paragraphs, whatever the markup holds.
TEST(MarkupToPlain, SameLineAsTheParagraphsGive)
{
    // Includes the empty string and markup shaped like an outline text, with indenting whitespace
    // around p and span.
    const char* cases[] = {
        "<p>Hallo <b>Welt</b></p>",
        "<p><span>A</span> <span>B</span></p>",
        "Zeile 1\nZeile 2",
        "<p>A</p>\n    <p>B</p>\n",
        "<p>A</p>   <p>B</p>",
        "<p>A<br/>B</p><p></p><p> </p><p>\tC\t </p>",
        "<table><tr><td>A</td><td>B</td></tr><tr><th> </th><td>1\t\t2</td></tr></table>",
        "<p>  viele   Blanks  </p>\t<div>\n\n</div>x<br/>  y  ",
        "<p>A<img alt=\"x\">Bild</img>B<image><p>C</p></image></p>",
        "<p>a&amp;b &#228;&lt;<![CDATA[<c>  d]]>&#9;e</p>",
        "\n   \n",
        "",
        "<OutlTxt>\n <TextOutlTxt>\n  <p style=\"x\">\n   <span>K\xC3\xBCrzest</span>\n  </p>\n </TextOutlTxt>\n</OutlTxt>",
    };
    // Both with and without the parser's embedded leading text, as the loader and the tests parse.
    for (unsigned extra : {0u, unsigned(pugi::parse_embed_pcdata)}) {
        for (const char* markup : cases) {
            SCOPED_TRACE(markup);
            pugi::xml_document doc;
            const std::string xml = std::string("<Text>") + markup + "</Text>";
            ASSERT_TRUE(doc.load_buffer(xml.data(), xml.size(),
                                        pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | extra));
            // Both functions read the same <Text> root, so any difference in the result comes from
            // the readers, not the input.
            pugi::xml_node_struct* element = doc.document_element().internal_object();
            EXPECT_EQ(S8(MarkupToPlain(element)), S8(ParasToPlain(MarkupToParas(element))));
        }
    }
    // A null element gives an empty line, matching MarkupToParas(nullptr).
    EXPECT_TRUE(MarkupToPlain(nullptr).empty());
}

TEST(CollapseSpaces, RunsBecomeOneBlankEndsKept)
{
    // A blank run containing line breaks becomes one blank, and the leading "\t " stays as it is.
    // "\t a \r\n\r\n b  " gives "\t a b ".
    EXPECT_EQ(CollapseSpaces(u"\t a \r\n\r\n b  "), u"\t a b ");
    // A TAB between blanks survives and each blank run around it shrinks to one, while "\n\t"
    // folds into a single blank.
    EXPECT_EQ(CollapseSpaces(u"a  \t  \tb\n\tc"), u"a \t \tb c");
    EXPECT_EQ(CollapseSpaces(u"a\u00A0\u00A0b"), u"a\u00A0\u00A0b");
    EXPECT_EQ(CollapseSpaces(u""), u"");
}

TEST(StyleOf, AddsToInheritedStyle)
{
    pugi::xml_document doc;
    doc.load_string("<x><span style='font-style:italic'/><i/><p style='font-weight:normal'/></x>");
    pugi::xml_node span = doc.first_child().first_child();
    // An italic span under inherited bold gives bold plus italic.
    EXPECT_EQ(StyleOf(span.internal_object(), TRunStyle{rsBold}), (TRunStyle{rsBold, rsItalic}));
    EXPECT_EQ(StyleOf(span.next_sibling().internal_object(), TRunStyle{}), (TRunStyle{rsItalic}));
    // font-weight:normal on the p does not clear the inherited bold: styles are only added.
    EXPECT_EQ(StyleOf(span.next_sibling().next_sibling().internal_object(), TRunStyle{rsBold}), (TRunStyle{rsBold}));
}

} // namespace
