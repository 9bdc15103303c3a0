/*
 * Checks the picture helpers: the kind and pixel size read from a file's first bytes, the mapping
 * between MIME types and kinds, Base64 in both directions, and the label that names an item in
 * messages. Each table-driven test runs its cases under SCOPED_TRACE, so a failure names the case.
 */
#include "model/RichPicture.h"

#include "model/FileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(RichPicture, KindAndPixelSizeFromTheHeader)
{
    const TBytes png = ReadWholeFile(FixturePath("png/all_filters.png"));
    const TBytes gif = std::string("GIF89a\x20\x03\x58\x02", 10) + std::string(20, '\0');
    // A baseline frame of 1000 x 700 after an APP0 segment.
    const TBytes jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x02\xBC\x03\xE8\x03", 18) +
                        std::string(20, '\0');
    // Each case pairs some bytes with the kind SniffImageKind should find and the size
    // PicturePixelSize should read. A size of 0 x 0 means the read fails even though the kind is
    // known, as for a header cut short.
    struct {
        const char* Name;
        TBytes Data;
        TImageKind Kind;
        int W, H;
    } cases[] = {
        {"png", png, ikPng, 3, 10},
        {"jpeg", jpeg, ikJpeg, 1000, 700},
        {"gif", gif, ikGif, 800, 600},
        {"cut jpeg", jpeg.substr(0, 12), ikJpeg, 0, 0},
        {"png signature only", png.substr(0, 8), ikPng, 0, 0},
        {"bitmap", "BM" + std::string(40, '\0'), ikNone, 0, 0},
        {"empty", "", ikNone, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SniffImageKind(c.Data), c.Kind);
        // w and h start at -1, so the checks also prove that a failed read sets both to 0 instead
        // of leaving them untouched.
        int w = -1, h = -1;
        // The call must return true exactly when a positive width is expected.
        EXPECT_EQ(PicturePixelSize(c.Kind, c.Data, w, h), c.W > 0);
        EXPECT_EQ(w, c.W);
        EXPECT_EQ(h, c.H);
    }
}

TEST(RichPicture, MimeTypes)
{
    EXPECT_EQ(ImageKindOfMime(u"image/jpeg"), ikJpeg);
    // Matching ignores case and accepts the jpg spelling.
    EXPECT_EQ(ImageKindOfMime(u"Image/JPG"), ikJpeg);
    EXPECT_EQ(ImageKindOfMime(u"image/png"), ikPng);
    EXPECT_EQ(ImageKindOfMime(u"image/gif"), ikGif);
    EXPECT_EQ(ImageKindOfMime(u"image/bmp"), ikNone);
    EXPECT_EQ(ImageKindOfMime(u""), ikNone);
    // ImageMimeType and ImageKindOfMime must round-trip for every supported kind.
    for (TImageKind k : {ikPng, ikJpeg, ikGif})
        EXPECT_EQ(ImageKindOfMime(ImageMimeType(k)), k);
}

TEST(RichPicture, Base64BothWays)
{
    // Each case gives the bytes decoded before any failure, and a false result keeps them: "QUJDR"
    // yields "ABC" and then fails on the lone last character. Blanks and line breaks between
    // groups are skipped.
    struct {
        const char* Text;
        std::string Bytes;
        bool Ok;
    } cases[] = {
        {"", "", true},
        {"QQ==", "A", true},
        {"QUI=", "AB", true},
        {"QUJD", "ABC", true},
        {"QUJD\r\n  REVG\n", "ABCDEF", true},
        {"QUJDRA", "ABCD", true},        // padding left out
        {"QUJDR", "ABC", false},         // cut inside a byte
        {"QUJD!REVG", "ABC", false},     // not Base64
        {"QUJD=REVG", "ABC", true},      // ends at the first "="
        {"//79", "\xFF\xFE\xFD", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TBytes out;
        EXPECT_EQ(DecodeBase64(c.Text, out), c.Ok);
        EXPECT_EQ(out, c.Bytes);
    }
    // Every length and every byte value come back unchanged.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // The lengths cover every count of leftover bytes (0, 1 or 2) and the full byte range. The
    // encoded text is always whole four-character groups.
    for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
        std::u16string text;
        AppendBase64(text, all.substr(0, n));
        EXPECT_EQ(text.size() % 4, 0u);
        TBytes back;
        EXPECT_TRUE(DecodeBase64(S8(text), back));
        EXPECT_EQ(back, all.substr(0, n));
    }
}

TEST(RichPicture, ItemPlaceNamesTheText)
{
    // Positions and ranges are named by kind and OZ. The remark's 45-character short text appears
    // cut to its first 40 characters between the marks in the expected bytes. A remark with
    // neither OZ nor short text shows its kind name alone.
    TGaebItem pos(gkPosition), range(gkBereich), remark(gkHinweis), bare(gkHinweis);
    pos.OZ = u"01.0010";
    range.OZ = u"01";
    remark.Kurztext = std::u16string(45, u'x');
    EXPECT_EQ(S8(ItemPlace(pos)), "Position 01.0010");
    EXPECT_EQ(S8(ItemPlace(range)), "Bereich 01");
    EXPECT_EQ(S8(ItemPlace(remark)), "Hinweistext \xE2\x80\x9E" + std::string(40, 'x') + "\xE2\x80\xA6\xE2\x80\x9C");
    EXPECT_EQ(S8(ItemPlace(bare)), "Hinweistext");
}
