/*
 * Tests how rich long-text paragraphs become display blocks: text blocks, tables, pictures and a
 * "more" block. Tables come from runs of paragraphs whose cells end in a TAB. Pictures get sizes,
 * captions and placeholders. Large texts are cut at a budget, and a follow-up budget shows more.
 * The Describe helpers turn blocks into short strings so a whole display can be compared in one
 * check. Further tests cover picture scaling to the pane, picking a picture by key and when the
 * rich display replaces the memo.
 */
#include "app/LangtextDisplay.h"

#include "model/FileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a text paragraph from runs. Picture paragraphs come from TRichPara::Picture instead.
TRichPara Para(std::vector<TRun> Runs)
{
    TRichPara p;
    p.Runs = std::move(Runs);
    return p;
}

// Without a style the run is plain, so Describe shows it without "*".
TRun R(const char* Text, TRunStyle Style = {})
{
    return TRun{U(Text), Style};
}

// A block as text: T:runs, R:cells|cells (rows by "/"), P:picture number and size, M:more.
std::string Describe(const TDisplayBlock& B)
{
    auto runs = [](const std::vector<TRun>& Runs) {
        std::string s;
        for (const TRun& r : Runs)
            s += (r.Style.Has(rsBold) ? "*" : "") + S8(r.Text);
        return s;
    };
    switch (B.Kind) {
    case TDisplayBlockKind::Text:
        return "T:" + runs(B.Runs);
    case TDisplayBlockKind::Table: {
        std::string s = "R" + std::to_string(B.Columns) + ":";
        for (std::size_t r = 0; r < B.Rows.size(); ++r) {
            if (r)
                s += "/";
            for (std::size_t c = 0; c < B.Rows[r].size(); ++c)
                s += (c ? "|" : "") + runs(B.Rows[r][c]);
        }
        return s;
    }
    case TDisplayBlockKind::Picture:
        return "P" + std::to_string(B.Picture.Number) + (B.Picture.Drawable ? "" : "?" + S8(B.Picture.Placeholder));
    case TDisplayBlockKind::More:
        return "M:" + S8(B.MoreText);
    }
    // Reached only for a kind value outside the listed cases.
    return {};
}

std::vector<std::string> Describe(const TLangtextDisplay& D)
{
    std::vector<std::string> out;
    for (const TDisplayBlock& b : D.Blocks)
        out.push_back(Describe(b));
    return out;
}

TBytes Png()
{
    return ReadWholeFile(FixturePath("png/all_filters.png")); // 3 x 10 pixels
}

} // namespace

TEST(LangtextDisplay, RunsTablesAndPictures)
{
    // Paragraphs one to three each end their cells with a TAB, so they form one table of two
    // columns and three rows. Spaces around cell text are trimmed, so " 1 " shows as "1". An empty
    // leading cell stays empty. "Z\t" alone is a one-column table.
    const TRichText paras {
        Para({R("Detail", {rsBold})}),
        Para({R("A\t", {rsBold}), R("B\t", {rsBold})}),
        Para({R(" 1 \t2"), R("\t")}),
        Para({R("\t"), R("x\t")}),
        TRichPara::Picture(ikPng, Png(), 0, 0),
        Para({R("a\tb")}), // a TAB inside a paragraph is a tab stop, not a cell
        Para({}),
        Para({R("Z\t")}),
        TRichPara::Picture(ikGif, "GIF89a\x01\x00\x01\x00", 0, 0),
    };
    const TLangtextDisplay d = BuildLangtextDisplay(paras);
    EXPECT_EQ(Describe(d), (std::vector<std::string>{"T:*Detail", "R2:*A|*B/1|2/|x", "P1", "T:a\tb", "T:", "R1:Z",
                                                     "P2?[Grafik nicht darstellbar]"}));
    // ParasShown counts every source paragraph, including those merged into the table and the
    // pictures.
    EXPECT_EQ(d.ParasShown, paras.size());
    // FirstPara is the index of the first source paragraph of a block: the table starts at
    // paragraph 1, the first picture at paragraph 4.
    EXPECT_EQ(d.Blocks[1].FirstPara, 1u);
    EXPECT_EQ(d.Blocks[2].FirstPara, 4u);
}

TEST(LangtextDisplay, PictureSizesAndPlaceholders)
{
    struct {
        const char* Name;
        TRichPara Para;
        bool Drawable;
        double W, H;
        const char* Placeholder;
        const char* Caption;
    } cases[] = {
        {"pixel size", TRichPara::Picture(ikPng, Png()), true, 3, 10, "", "Bild 1 · PNG · 3 × 10 Pixel · 174 Byte"},
        {"display size in points", TRichPara::Picture(ikPng, Png(), 150, 75), true, 200, 100, "",
         "Bild 1 · PNG · 3 × 10 Pixel · 174 Byte"},
        {"broken", TRichPara::Picture(ikJpeg, "\xFF\xD8\xFF broken"), false, 0, 0, "[Grafik nicht darstellbar]",
         "Bild 1 · JPEG · 10 Byte"},
        {"empty", TRichPara::Picture(ikJpeg, ""), false, 0, 0, "[Grafik nicht darstellbar]", "Bild 1 · JPEG · 0 Byte"},
        // 8000 x 6251 pixels: above the PDF's 50 megapixels, never decoded.
        {"too large",
         TRichPara::Picture(ikJpeg, std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x18\x6B\x1F\x40\x03", 12) +
                                        std::string(20, '\0')),
         false, 8000, 6251, "Bild zu groß (8.000 × 6.251 Pixel)", "Bild 1 · JPEG · 8.000 × 6.251 Pixel · 32 Byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLangtextDisplay d = BuildLangtextDisplay({c.Para});
        ASSERT_EQ(d.Blocks.size(), 1u);
        const TDisplayPicture& p = d.Blocks[0].Picture;
        EXPECT_EQ(p.Drawable, c.Drawable);
        EXPECT_DOUBLE_EQ(p.W, c.W);
        EXPECT_DOUBLE_EQ(p.H, c.H);
        EXPECT_EQ(S8(p.Placeholder), c.Placeholder);
        EXPECT_EQ(S8(p.Caption), c.Caption);
    }
}

TEST(LangtextDisplay, PicturesShrinkToThePaneNeverGrow)
{
    TDisplayPicture p;
    p.W = 400;
    p.H = 100;
    struct {
        int Width;
        int W, H;
    } cases[] = {{1000, 400, 100}, {400, 400, 100}, {200, 200, 50}, {0, 400, 100}, {3, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Width);
        const TShownSize s = PictureShownSize(p, c.Width);
        EXPECT_EQ(s.W, c.W);
        EXPECT_EQ(s.H, c.H);
    }
}

TEST(LangtextDisplay, BuildsOnlyAsFarAsTheBudgetAndMoreOnRequest)
{
    TRichText paras;
    for (int i = 0; i < 100'000; ++i)
        paras.push_back(i % 2'000 == 0 ? TRichPara::Picture(ikPng, Png()) : Para({R("Absatz")}));
    TDisplayBudget budget;
    TLangtextDisplay d = BuildLangtextDisplay(paras, budget);
    // The default budget stops after 2000 paragraphs. Each one gives a block, plus one "more"
    // block, making 2001.
    EXPECT_EQ(d.ParasShown, 2'000u);
    EXPECT_EQ(d.ParasTotal, 100'000u);
    ASSERT_EQ(d.Blocks.size(), 2'001u);
    // 100000 - 2000 = 98000 paragraphs are left, written in German notation.
    EXPECT_EQ(Describe(d.Blocks.back()), "M:\u2026 noch 98.000 Absätze \u2013 Klick oder Eingabetaste zeigt mehr");
    // MoreBudget widens the budget, and the rebuild then shows 4000 paragraphs.
    budget = MoreBudget(budget);
    d = BuildLangtextDisplay(paras, budget);
    EXPECT_EQ(d.ParasShown, 4'000u);

    // One paragraph larger than the character budget shows its start.
    const TLangtextDisplay big = BuildLangtextDisplay({Para({R("abcdef")}), Para({R("g")})}, {10, 4});
    // The cut paragraph ends in an ellipsis and still counts as not fully shown, so both
    // paragraphs are reported as remaining.
    EXPECT_EQ(Describe(big), (std::vector<std::string>{"T:abcd\u2026", "M:\u2026 noch 2 Absätze \u2013 Klick oder Eingabetaste zeigt mehr"}));
}

TEST(LangtextDisplay, KeyOpensTheNextDrawablePicture)
{
    const TRichText paras {Para({R("a")}), TRichPara::Picture(ikGif, "GIF89a"), Para({R("b")}),
                           TRichPara::Picture(ikPng, Png()), Para({R("c")})};
    const TLangtextDisplay d = BuildLangtextDisplay(paras);
    // Starting at block 0, the GIF at block 1 is not drawable, so the PNG at block 3 is chosen.
    EXPECT_EQ(PictureBlockForKey(d, 0), 3);
    EXPECT_EQ(PictureBlockForKey(d, 3), 3);
    // No drawable picture lies at or after block 4, so the earlier one at block 3 is returned.
    // With no drawable picture at all the result is -1.
    EXPECT_EQ(PictureBlockForKey(d, 4), 3);
    EXPECT_EQ(PictureBlockForKey(BuildLangtextDisplay({Para({R("a")})}), 0), -1);
    // The window title is the picture's caption followed by the program name.
    EXPECT_EQ(S8(PictureWindowTitle(d.Blocks[3].Picture)), "Bild 2 · PNG · 3 × 10 Pixel · 174 Byte – Brisolt Editor");
}

TEST(LangtextDisplay, MemoOnlyWhileTheTextIsEdited)
{
    TEditorView v;
    // The rich display is used only while the memo is read-only. While the text is edited, the
    // plain memo is shown.
    v.memoLangReadOnly = true;
    EXPECT_TRUE(ShowsRichLangtext(v));
    v.memoLangReadOnly = false;
    EXPECT_FALSE(ShowsRichLangtext(v));
}
