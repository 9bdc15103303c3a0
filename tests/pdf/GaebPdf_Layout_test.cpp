/*
 * Tests the report's line layout: wrapping text into positioned segments, turning pictures into
 * scaled image lines or placeholders, and placing blocks of lines on pages. TReport::TextToLines
 * and ParasToLines build TLines from text or rich paragraphs at a left edge, width and font size,
 * and hand the pending OZ to the first line only. PositionLines builds a position's whole block.
 * PlaceBlock then lays a block out from R.Y, opening pages as needed, and with KeepJournal set it
 * records each placed line's page and Y in Journal. AddHeading holds headings back until the next
 * PlaceBlock call places them with that block.
 */
#include "pdf/GaebPdf.h"

#include "GaebPdfTestDocs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace reporttest;
using namespace ReportGeometry;

namespace {

// One expected segment of a wrapped line: its UTF-8 text and its left x in points.
struct TSegExpect {
    std::string Text;
    float X;
};
using TLineExpect = std::vector<TSegExpect>;

// Fails unless every line is a text line whose segments match the expected texts in order, with x
// within 0.001 point; the count checks stop early so later indexing stays in range.
void ExpectLines(const TLines& Lines, const std::vector<TLineExpect>& Expected)
{
    ASSERT_EQ(Lines.size(), Expected.size());
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(Lines[i].Kind, lkText);
        ASSERT_EQ(Lines[i].Segs.size(), Expected[i].size());
        for (std::size_t k = 0; k < Expected[i].size(); ++k) {
            EXPECT_EQ(S8(Lines[i].Segs[k].Text), Expected[i][k].Text);
            EXPECT_NEAR(Lines[i].Segs[k].X, Expected[i][k].X, 0.001);
        }
    }
}

// A wrapping case: text, available width MaxW and font size, with the lines expected when the left
// edge is 100.
struct TWrapCase {
    const char* Name;
    std::u16string Text;
    float MaxW;
    float Size;
    std::vector<TLineExpect> Lines;
};

// Widths in Helvetica: a, b 556; m 833; blank 278 (per 1000 at size 1).
TEST(ReportWrap, TabsBlanksAndLongWords)
{
    // Worked numbers: "a" at size 10 is 5.56 wide, so the tab jumps from 105.56 to the stop at
    // 136. Nine "a" at size 9 are 45.036 wide, and the next stop at 172 lies beyond 150, so "b"
    // starts a new line. Two leading blanks at size 9 indent by 5.004. "m" at size 10 is 8.33, so
    // "mm" (16.66) fits within 20 but "mmm" (24.99) does not.
    const std::vector<TWrapCase> cases = {
        {"tab to the next 36-point stop", u"a\tb", 450, 10, {{{"a", 100}, {"b", 136}}}},
        {"tab beyond the line breaks it", u"aaaaaaaaa\tb", 50, 9, {{{"aaaaaaaaa", 100}}, {{"b", 100}}}},
        {"blanks after a break are dropped", u"aaaaaaaaa\t  b", 50, 9, {{{"aaaaaaaaa", 100}}, {{"b", 100}}}},
        {"leading blanks of a paragraph indent", u"  b", 50, 9, {{{"b", 100 + 2 * 2.502f}}}},
        {"word moves to the next line", u"aa bb", 20, 10, {{{"aa ", 100}}, {{"bb", 100}}}},
        {"blanks that do not fit are dropped", u"aaa   b", 20, 10, {{{"aaa", 100}}, {{"b", 100}}}},
        {"over-long word broken between characters", u"mmmmmm", 20, 10,
            {{{"mm", 100}}, {{"mm", 100}}, {{"mm", 100}}}},
        {"over-long word continues after a shorter one", u"a mmm", 20, 10,
            {{{"a ", 100}}, {{"mm", 100}}, {{"m", 100}}}},
        {"empty text gives one empty line", u"", 450, 9, {{}}},
    };
    TGaebDoc doc;
    TReport r(doc, u"", false, reporttest::ReportStamp);
    for (const TWrapCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLines lines;
        // The OZ is handed over to the first line; the call must leave this variable empty so no
        // later line repeats it.
        std::u16string oz = u"01.0010";
        r.TextToLines(c.Text, TRunStyle{}, 100, c.MaxW, c.Size, lines, oz);
        ExpectLines(lines, c.Lines);
        EXPECT_EQ(S8(lines[0].OZ), "01.0010");
        EXPECT_TRUE(oz.empty());
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].OZ.empty());
        // A text line is 1.28 times the font size high, e.g. 12.8 points at size 10.
        EXPECT_FLOAT_EQ(lines[0].H, 1.28f * c.Size);
    }
}

// Adjacent runs with equal style form one segment; a style change starts a new segment at the x
// where the previous text ends.
TEST(ReportWrap, RunsOfOneStyleMergeIntoOneSegment)
{
    TGaebDoc doc;
    TReport r(doc, u"", false, reporttest::ReportStamp);
    TRichPara same;
    same.Runs = {MakeRun(u"ab", TRunStyle{rsBold}), MakeRun(u"cd", TRunStyle{rsBold})};
    TRichPara mixed;
    mixed.Runs = {MakeRun(u"ab", TRunStyle{}), MakeRun(u"cd", TRunStyle{rsItalic, rsUnderline})};
    TLines lines;
    std::u16string oz;
    r.ParasToLines({same, mixed}, 100, 450, 10, lines, oz);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].Segs.size(), 1u);
    EXPECT_EQ(S8(lines[0].Segs[0].Text), "abcd");
    ASSERT_EQ(lines[1].Segs.size(), 2u);
    // The second segment starts after "ab" in the regular font at size 10: 2 × 5.56 = 11.12.
    EXPECT_FLOAT_EQ(lines[1].Segs[1].X, 100 + 11.12f);
    EXPECT_TRUE(lines[1].Segs[1].Style.Has(rsUnderline));
    EXPECT_EQ(TReport::StyleToFont(lines[1].Segs[1].Style), pfItalic);
    EXPECT_EQ(TReport::StyleToFont(TRunStyle{rsBold, rsItalic}), pfBoldItalic);
}

TEST(ReportWrap, PicturesScaledToColumnAndPage)
{
    struct TCase {
        const char* Name;
        TRichPara Para;
        float W, H;
    };
    // Sizes traced: 800 × 600 pixels scaled to the 450-point column gives 450 × 337.5. A 1:4
    // picture is capped by the page height at 533.9175, so its width is 133.479. A stored 200 ×
    // 100 size is kept. A stored 900 × 100 is halved to fit 450, giving 450 × 50.
    const std::vector<TCase> cases = {
        {"pixel size, then the column width", ImagePara(MakeGrayPng(800, 600)), 450, 337.5f},
        {"pixel size, then the page height", ImagePara(MakeGrayPng(300, 1200)), 133.479f, 533.9175f},
        {"stored size kept", ImagePara(MakeGrayPng(10, 10), 200, 100), 200, 100},
        {"stored size wider than the column", ImagePara(MakeGrayPng(10, 10), 900, 100), 450, 50},
    };
    TGaebDoc doc;
    TReport r(doc, u"", false, reporttest::ReportStamp);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLines lines;
        std::u16string oz = u"01.0010";
        r.ParasToLines({c.Para}, 100, 450, 9, lines, oz);
        ASSERT_EQ(lines.size(), 1u);
        const TLL& l = lines[0];
        EXPECT_EQ(l.Kind, lkImage);
        EXPECT_GE(l.Img, 0);
        EXPECT_NEAR(l.ImgW, c.W, 0.001);
        EXPECT_NEAR(l.ImgH, c.H, 0.001);
        // An image line is 6 points higher than the picture it shows.
        EXPECT_FLOAT_EQ(l.H, l.ImgH + 6);
        EXPECT_FLOAT_EQ(l.ImgX, 100);
        EXPECT_EQ(S8(l.OZ), "01.0010");
    }
}

TEST(ReportWrap, UnusablePictureBecomesItalicNote)
{
    TGaebDoc doc;
    TReport r(doc, u"", false, reporttest::ReportStamp);
    TLines lines;
    std::u16string oz = u"01.0010";
    // Bytes that cannot be read as a picture give a text line instead of an image line, and that
    // line still takes the OZ.
    r.ParasToLines({ImagePara("not a picture")}, 100, 450, 9, lines, oz);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Kind, lkText);
    EXPECT_EQ(S8(LineText(lines[0])), "[Grafik nicht darstellbar]");
    EXPECT_TRUE(lines[0].Segs[0].Style.Has(rsItalic));
    EXPECT_EQ(S8(lines[0].OZ), "01.0010");
}

TEST(ReportWrap, PictureAboveThePixelLimitBecomesAGreyBoxAndOneWarning)
{
    // 7072 x 7071 pixels: just above 50 megapixels. The same picture twice warns once.
    const TBytes big = MakePng(0, 1, 7'072, 7'071, false);
    // 7072 × 7071 = 50,006,112 pixels, just over the limit.
    TGaebDoc doc;
    TGaebItem* p = AddPos(doc, nullptr, u"01.0010", u"", 1, u"St");
    p->Langtext = {ImagePara(big), ImagePara(big)};
    TReport r(doc, u"", false, reporttest::ReportStamp);
    TLines lines = r.PositionLines(*p);
    // Two placeholder image lines and the quantity line.
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].Kind, lkImage);
        // Img is -1 because no PDF image is stored for a picture that is too large; the box still
        // takes the column width.
        EXPECT_EQ(lines[i].Img, -1);
        EXPECT_NEAR(lines[i].ImgW, 450, 0.001);
        // 450 × 7071 / 7072 = 449.936: the box keeps the pixel aspect ratio.
        EXPECT_NEAR(lines[i].ImgH, 449.936f, 0.001);
    }
    EXPECT_EQ(S8(lines[0].OZ), "01.0010");
    EXPECT_EQ(r.Pdf->ImageCount(), 0);
    // Both pictures have the same content, so only one warning is recorded.
    ASSERT_EQ(r.Warnings.size(), 1u);
    EXPECT_EQ(S8(r.Warnings[0]), "Position 01.0010: Ein Bild mit 7072 × 7071 Pixeln ist zu groß "
                                 "(höchstens 50 Megapixel) und steht im PDF nur als Platzhalter.");

    r.NewPage();
    r.PlaceBlock(lines, false);
    const std::string& content = r.Pdf->Page(0).Content;
    // The placeholder is drawn as a grey filled rectangle with a label, and no image is painted.
    EXPECT_NE(content.find("0.85 g 100 310.954 450 449.936 re f 0 g\n"), std::string::npos) << content;
    EXPECT_NE(content.find("(Bild zu gro\\337) Tj"), std::string::npos) << content;
    EXPECT_EQ(content.find(" Do "), std::string::npos);
}

// Lines of the given kinds and heights.
TLines Block(const std::vector<std::pair<TLineKind, float>>& KindsAndHeights)
{
    TLines lines;
    for (const auto& [kind, h] : KindsAndHeights) {
        TLL l;
        l.Kind = kind;
        l.H = h;
        // Blocks built here carry no text, only the kind and height that pagination looks at.
        l.Size = 9;
        lines.push_back(l);
    }
    return lines;
}

TLines TextBlock(int N, float H)
{
    return Block(std::vector<std::pair<TLineKind, float>>(static_cast<std::size_t>(N), {lkText, H}));
}

// Starts each test on a fresh first page with the journal on, so Y begins at the page top of 78.
struct TPaginationFixture : ::testing::Test {
    TGaebDoc Doc;
    TReport R{Doc, u"", false, reporttest::ReportStamp};

    void SetUp() override
    {
        R.KeepJournal = true;
        R.NewPage();
    }

    // Page index and top Y of each journaled line, in placement order.
    std::vector<std::pair<int, float>> Placed() const
    {
        std::vector<std::pair<int, float>> p;
        for (const TPlacedLine& l : R.Journal)
            p.emplace_back(l.Page, l.Y);
        return p;
    }
};

using ReportPagination = TPaginationFixture;
using P = std::vector<std::pair<int, float>>;

TEST_F(ReportPagination, BlockMovesWholeWhenLessThanThirtyPercentLeft)
{
    // Only 200 points are left, less than 30 % of the page, while the block needs 300, so all
    // three lines go to the next page.
    R.Y = ContentLimit - 200;
    R.PlaceBlock(TextBlock(3, 100), false);
    EXPECT_EQ(Placed(), (P{{1, 78}, {1, 178}, {1, 278}}));
}

TEST_F(ReportPagination, BlockSplitsWhenMoreRoomIsLeft)
{
    // With 250 points left (not under 30 %), the first two lines fill 200 of them and only the
    // third moves.
    const float y0 = ContentLimit - 250;
    R.Y = y0;
    R.PlaceBlock(TextBlock(3, 100), false);
    EXPECT_EQ(Placed(), (P{{0, y0}, {0, y0 + 100}, {1, 78}}));
}

TEST_F(ReportPagination, KeepTogetherAlwaysMoves)
{
    R.Y = ContentLimit - 250;
    R.PlaceBlock(TextBlock(3, 100), true);
    EXPECT_EQ(Placed(), (P{{1, 78}, {1, 178}, {1, 278}}));
}

TEST_F(ReportPagination, FirstTwoLinesStayTogether)
{
    // Higher than a page, so the block is not moved as a whole.
    R.Y = ContentLimit - 100;
    // 800 points of lines do not fit on a page. The 100 points left would hold just the first
    // line, and it is not left alone, so both of the first two lines start on the next page.
    R.PlaceBlock(TextBlock(10, 80), false);
    ASSERT_EQ(R.Journal.size(), 10u);
    EXPECT_EQ(Placed()[0], (std::pair<int, float>{1, 78}));
    EXPECT_EQ(Placed()[1], (std::pair<int, float>{1, 158}));
}

TEST_F(ReportPagination, LineBeforeQuantityLineGoesWithIt)
{
    // 71 text lines of 10 points and a quantity line: higher than a page.
    TLines block = TextBlock(71, 10);
    block.push_back(Block({{lkQty, 19.52f}})[0]);
    R.PlaceBlock(block, false);
    ASSERT_EQ(R.Journal.size(), 72u);
    EXPECT_EQ(Placed()[69], (std::pair<int, float>{0, 768}));
    // The last text line would still fit at 778, but not together with the quantity line.
    EXPECT_EQ(Placed()[70], (std::pair<int, float>{1, 78}));
    EXPECT_EQ(Placed()[71], (std::pair<int, float>{1, 88}));
}

TEST_F(ReportPagination, GapAtPageTopIsDropped)
{
    // On a fresh page the leading gap is skipped, so only the text line is journaled, at the top.
    R.PlaceBlock(Block({{lkGap, 10}, {lkText, 12}}), false);
    ASSERT_EQ(R.Journal.size(), 1u);
    EXPECT_EQ(R.Journal[0].Line.Kind, lkText);
    EXPECT_FLOAT_EQ(R.Journal[0].Y, 78);

    // A gap that falls on the top of the next page within a block, too.
    R.Journal.clear();
    // 59 × 12 = 708 points fill the page from 78 to 786. The gap would open page 2 and is dropped,
    // so 59 + 1 lines are journaled.
    TLines block = TextBlock(59, 12); // 708 points: the next line opens page 2
    block.push_back(Block({{lkGap, 4}})[0]);
    block.push_back(Block({{lkText, 12}})[0]);
    R.Y = 78;
    R.PlaceBlock(block, false);
    ASSERT_EQ(R.Journal.size(), 60u);
    EXPECT_EQ(R.Journal.back().Page, 1);
    EXPECT_FLOAT_EQ(R.Journal.back().Y, 78);
}

TEST_F(ReportPagination, BlockHigherThanAPageBreaksLineByLine)
{
    R.PlaceBlock(TextBlock(200, 12), false);
    ASSERT_EQ(R.Journal.size(), 200u);
    int pages = R.Pdf->PageCount();
    // 200 lines at 59 a page need 4 pages: 3 full pages and 23 lines on the last.
    EXPECT_EQ(pages, 4); // 59 lines a page
    for (const TPlacedLine& l : R.Journal) {
        EXPECT_GE(l.Y, 78);
        EXPECT_LE(l.Y + l.Line.H, ContentLimit + 0.001f);
    }
}

// A heading waits for the block after it and is placed with it: it keeps
// with that block's first lines and leaves 60 points below itself.
TEST_F(ReportPagination, HeadingKeepsWithTheFirstLinesOfWhatFollows)
{
    // Each heading takes 18.44 plus a 7-point gap, i.e. 25.44 points.
    const float head = 1.28f * 10.5f + 5; // one heading line: 18.44
    struct TCase {
        const char* Name;
        float Room;       // left on the page before the heading
        int Headings;     // stacked headings (a range and its first sub-range)
        TLines Following; // the block placed after them
        int Page;         // where the headings and the block's first line land
    };
    // Room traced for each case: 90 − 25.44 leaves 64.56, enough for 60 and two 12-point lines. 70
    // leaves 44.56, under 60. 100 leaves 74.56, but two 50-point lines need 100. 105 leaves 79.56
    // for 11.52 + 11.52 + 19.52 = 42.56. Two headings take 50.88: 120 leaves 69.12 and 110 leaves
    // 59.12.
    const std::vector<TCase> cases = {
        {"room for heading and two lines", 90, 1, TextBlock(2, 12), 0},
        {"less than 60 points below the heading", 70, 1, TextBlock(1, 12), 1},
        // The block moves whole (less than 30 % of the page left): the heading goes with it.
        {"block moved to the next page", 150, 1, TextBlock(3, 100), 1},
        // Higher than a page, so not moved whole; 60 points would be left below
        // the heading, but the block's first two lines need 100.
        {"first two lines do not fit", 100, 1, TextBlock(16, 50), 1},
        {"text line kept with its quantity line", 105, 1,
            Block({{lkText, 11.52f}, {lkText, 11.52f}, {lkQty, 19.52f}}), 0},
        {"two headings and the first lines", 120, 2, TextBlock(30, 30), 0},
        {"two headings without room for the lines", 110, 2, TextBlock(30, 30), 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        R.Journal.clear();
        R.NewPage();
        const int first = R.Pdf->PageCount() - 1;
        R.Y = ContentLimit - c.Room;
        for (int h = 0; h < c.Headings; ++h)
            R.AddHeading(u"0" + std::u16string(1, static_cast<char16_t>(u'1' + h)), u"Erdarbeiten", 10.5f);
        EXPECT_TRUE(R.Journal.empty()) << "a heading waits for what follows it";
        R.PlaceBlock(c.Following, false);
        // Each heading: its line, then 7 points of space.
        ASSERT_GE(R.Journal.size(), static_cast<std::size_t>(2 * c.Headings + 1));
        // Lines that stay start at the Y set before the headings; lines that move start at the top
        // of the next page.
        const float top = c.Page == 0 ? ContentLimit - c.Room : ContentTop;
        for (int h = 0; h < c.Headings; ++h) {
            const TPlacedLine& l = R.Journal[static_cast<std::size_t>(2 * h)];
            EXPECT_EQ(l.Line.Kind, lkHead);
            EXPECT_TRUE(l.Line.Segs[0].Style.Has(rsBold));
            EXPECT_EQ(l.Page, first + c.Page);
            EXPECT_NEAR(l.Y, top + static_cast<float>(h) * (head + 7), 0.001);
        }
        const TPlacedLine& body = R.Journal[static_cast<std::size_t>(2 * c.Headings)];
        EXPECT_EQ(body.Line.Kind, c.Following[0].Kind);
        EXPECT_EQ(body.Page, first + c.Page);
        EXPECT_NEAR(body.Y, top + static_cast<float>(c.Headings) * (head + 7), 0.001);
    }
}

TEST_F(ReportPagination, HeadingOfAnEmptyRemarkIsStillPlaced)
{
    R.AddHeading(u"01", u"Hinweise", 10.5f);
    // Even an empty block places the pending heading and its gap.
    R.PlaceBlock(TLines{}, false);
    ASSERT_EQ(R.Journal.size(), 2u);
    EXPECT_EQ(R.Journal[0].Line.Kind, lkHead);
    EXPECT_EQ(S8(R.Journal[0].Line.OZ), "01");
    // 78 + 13.44 + 5 + 7 = 103.44: the heading line and its gap.
    EXPECT_FLOAT_EQ(R.Y, 78 + 1.28f * 10.5f + 5 + 7);
}

} // namespace
