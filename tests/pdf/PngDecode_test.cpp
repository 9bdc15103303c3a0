#include "pdf/PngDecode.h"

#include "model/FileSystem.h"
#include "pdf/GaebPdfTestDocs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using TRgb = std::vector<int>; // R, G, B of each pixel in turn

TRgb ToRgb(const TBytes& Pixels)
{
    return TRgb(reinterpret_cast<const unsigned char*>(Pixels.data()),
        reinterpret_cast<const unsigned char*>(Pixels.data()) + Pixels.size());
}

struct TPngCase {
    const char* File;
    bool Ok;
    int Width, Height;
    TRgb Rgb; // empty: not checked here (the reference run checks it)
};

TEST(DecodePng, OwnFixtures)
{
    const std::vector<TPngCase> cases = {
        {"gray1_black_white.png", true, 8, 2,
            {255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0,
                0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255}},
        {"rgb16_high_byte.png", true, 2, 1, {0x12, 0x34, 0xAB, 0xFF, 0x00, 0x80}},
        // red fully transparent, green at alpha 128, blue opaque, index beyond the palette black
        {"palette_alpha_table.png", true, 4, 1, {255, 255, 255, 127, 255, 127, 0, 0, 255, 0, 0, 0}},
        {"rgba_transparency.png", true, 3, 1, {255, 255, 255, 127, 127, 127, 40, 50, 60}},
        {"gray_key.png", true, 3, 1, {255, 255, 255, 50, 50, 50, 200, 200, 200}},
        {"interlaced_1x1.png", true, 1, 1, {1, 2, 3}},
        {"wrong_crcs.png", true, 1, 1, {9, 8, 7}},
        {"zlib_cut_short.png", false, 0, 0, {}},
        {"file_cut_in_idat.png", false, 0, 0, {}},
        {"junk_after_iend.png", true, 1, 1, {77, 77, 77}},
        {"rgb_depth1.png", true, 2, 1, {255, 0, 255, 0, 255, 255}},
        {"filter_type_5.png", false, 0, 0, {}},
        {"too_many_pixels.png", false, 0, 0, {}},
        {"all_filters.png", true, 3, 10, {}},
        {"header_past_end.png", true, 1, 1, {200, 200, 200}},
    };
    for (const TPngCase& c : cases) {
        SCOPED_TRACE(c.File);
        int w = -1, h = -1;
        TBytes pixels = "stale";
        bool ok = DecodePng(ReadWholeFile(FixturePath(std::string("png/") + c.File)), w, h, pixels);
        ASSERT_EQ(ok, c.Ok);
        if (!ok) {
            EXPECT_TRUE(pixels.empty());
            continue;
        }
        EXPECT_EQ(w, c.Width);
        EXPECT_EQ(h, c.Height);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w) * h * 3);
        if (!c.Rgb.empty()) {
            EXPECT_EQ(ToRgb(pixels), c.Rgb);
        }
    }
}

TEST(DecodePng, AllFiveFiltersReconstructTheRows)
{
    // Row y used filter y % 5 over 16-bit gray-alpha samples; byte x of row y was
    // (x*37 + y*11 + (x*y) % 7) & 255. Gray and alpha keep their high bytes.
    int w = 0, h = 0;
    TBytes pixels;
    ASSERT_TRUE(DecodePng(ReadWholeFile(FixturePath("png/all_filters.png")), w, h, pixels));
    TRgb expected;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 3; ++x) {
            auto byte = [&](int j) { return (j * 37 + y * 11 + (j * y) % 7) & 255; };
            int v = byte(4 * x), a = byte(4 * x + 2);
            int c = a == 255 ? v : (v * a + 255 * (255 - a)) / 255;
            expected.insert(expected.end(), {c, c, c});
        }
    EXPECT_EQ(ToRgb(pixels), expected);
}

TEST(DecodePng, RefusesGarbageWithoutThrowing)
{
    const std::vector<TBytes> inputs = {
        "",
        "\x89PNG\r\n\x1a\n",
        TBytes("\x89PNG\r\n\x1a\n", 8) + TBytes(40, '\xFF'),
        TBytes("\x89PNG\r\n\x1a\n", 8) + TBytes(40, '\0'),
        TBytes(100, 'x'),
    };
    for (const TBytes& in : inputs) {
        int w = 0, h = 0;
        TBytes pixels;
        EXPECT_FALSE(DecodePng(in, w, h, pixels));
        EXPECT_TRUE(pixels.empty());
    }
}

// Runs the independent Python reference over Dir; returns the folder of its
// results (NAME.ppm or NAME.fail), or an empty string when it could not run.
std::string RunReference(const std::string& Dir)
{
    std::string out = MakeTempDir();
    std::string cmd = "python3 \"" BRISOLT_SOURCE_DIR "/tests/pdf/png_reference.py\" expect \"" + Dir + "\" \"" + out + "\"";
    if (std::system(cmd.c_str()) != 0)
        return {};
    return out;
}

// The pixel bytes of a P6 file as the reference writes it ("P6\nW H\n255\n").
bool ReadReference(const std::string& Path, int& W, int& H, TBytes& Rgb)
{
    TBytes ppm = ReadWholeFile(Path);
    std::size_t l1 = ppm.find('\n'), l2 = ppm.find('\n', l1 + 1), l3 = ppm.find('\n', l2 + 1);
    if (ppm.compare(0, 3, "P6\n") != 0 || l3 == TBytes::npos)
        return false;
    if (std::sscanf(ppm.substr(l1 + 1, l2 - l1 - 1).c_str(), "%d %d", &W, &H) != 2)
        return false;
    Rgb = ppm.substr(l3 + 1);
    return true;
}

void ExpectSameAsReference(const std::string& Dir)
{
    std::string ref = RunReference(Dir);
    ASSERT_FALSE(ref.empty()) << "the Python reference decoder did not run";
    int compared = 0;
    for (const std::string& file : FilesWithExtensions(Dir, {"png"})) {
        std::string stem = std::filesystem::path(file).stem().string();
        SCOPED_TRACE(stem);
        int w = 0, h = 0;
        TBytes pixels;
        bool ok = DecodePng(ReadWholeFile(file), w, h, pixels);
        if (FileExists(ref + "/" + stem + ".fail")) {
            EXPECT_FALSE(ok);
            continue;
        }
        int rw = 0, rh = 0;
        TBytes rgb;
        ASSERT_TRUE(ReadReference(ref + "/" + stem + ".ppm", rw, rh, rgb));
        ASSERT_TRUE(ok);
        EXPECT_EQ(w, rw);
        EXPECT_EQ(h, rh);
        ASSERT_EQ(pixels.size(), rgb.size());
        for (std::size_t i = 0; i < rgb.size(); ++i)
            if (pixels[i] != rgb[i]) {
                ADD_FAILURE() << "pixel " << i / 3 << " channel " << i % 3 << ": "
                              << int(static_cast<unsigned char>(pixels[i])) << " instead of "
                              << int(static_cast<unsigned char>(rgb[i]));
                break;
            }
        ++compared;
    }
    EXPECT_GT(compared, 0);
    std::filesystem::remove_all(ref);
}

TEST(DecodePng, OwnFixturesMatchTheReferenceDecoder)
{
    ExpectSameAsReference(FixturePath("png"));
}

TEST(DecodePng, PngSuiteMatchesTheReferenceDecoder)
{
    if (!SharedAvailable("pngsuite"))
        GTEST_SKIP() << "PNG suite not present";
    ExpectSameAsReference(SharedPath("pngsuite"));
}

TEST(DecodePng, RowsLongerThanOneInflatePiece)
{
    // Rows are inflated and reconstructed 64 KiB at a time: these rows cross
    // that boundary at filter distances 1, 2, 3 and 8, with every filter, in
    // both interlace modes; Paeth comes in the first row and again in the sixth.
    struct TWide {
        const char* Name;
        int ColorType, Depth, W, H;
        bool Interlaced;
    };
    const std::vector<TWide> pictures = {
        {"gray8", 0, 8, 65'600, 6, false},
        {"rgb8", 2, 8, 21'900, 6, false},
        {"rgba16", 6, 16, 8'200, 6, false},
        {"rgba16 interlaced", 6, 16, 8'200, 9, true},
        {"gray-alpha8 interlaced", 4, 8, 33'000, 3, true},
    };
    auto sample = [](int X, int Y, int C) { return static_cast<unsigned>(X * 7 + Y * 31 + C * 89 + (X * Y) % 13 + (X >> 8)); };
    for (const TWide& p : pictures) {
        SCOPED_TRACE(p.Name);
        const TBytes png = reporttest::MakePng(p.ColorType, p.Depth, p.W, p.H, p.Interlaced, sample);
        int w = 0, h = 0;
        TBytes pixels;
        ASSERT_TRUE(DecodePng(png, w, h, pixels));
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(p.W) * p.H * 3);
        // 16-bit samples keep their high byte; alpha composites on white.
        auto scaled = [&](int X, int Y, int C) {
            unsigned v = sample(X, Y, C) & (p.Depth == 16 ? 0xFFFF : 0xFF);
            return p.Depth == 16 ? v >> 8 : v;
        };
        const int colours = p.ColorType == 2 || p.ColorType == 6 ? 3 : 1;
        const bool alpha = p.ColorType == 4 || p.ColorType == 6;
        std::size_t wrong = 0;
        for (int y = 0; y < p.H; ++y)
            for (int x = 0; x < p.W; ++x)
                for (int c = 0; c < 3; ++c) {
                    unsigned v = scaled(x, y, colours == 3 ? c : 0);
                    if (alpha) {
                        const unsigned a = scaled(x, y, colours);
                        if (a != 255)
                            v = (v * a + 255 * (255 - a)) / 255;
                    }
                    const std::size_t at = (static_cast<std::size_t>(y) * p.W + x) * 3 + c;
                    if (static_cast<unsigned char>(pixels[at]) != v && wrong++ == 0)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c;
                }
        EXPECT_EQ(wrong, 0u);

        // The same stream without its checksum: every row is there, the end of the stream is not.
        const std::size_t idat = 8 + 25; // after the signature and the header chunk
        const TBytes z = png.substr(idat + 8, png.size() - idat - 8 - 4 - 12);
        TBytes cut = png.substr(0, idat);
        reporttest::PutChunk(cut, "IDAT", z.substr(0, z.size() - 4));
        reporttest::PutChunk(cut, "IEND", "");
        EXPECT_FALSE(DecodePng(cut, w, h, pixels));
    }
}

TEST(DecodePng, PngSuiteCorruptFiles)
{
    if (!SharedAvailable("pngsuite"))
        GTEST_SKIP() << "PNG suite not present";
    // Wrong CRCs are never checked, so these two decode; every other corrupt file is refused.
    const std::set<std::string> decodes = {"xcsn0g01", "xhdn0g08"};
    int seen = 0;
    for (const std::string& file : FilesWithExtensions(SharedPath("pngsuite"), {"png"})) {
        std::string stem = std::filesystem::path(file).stem().string();
        if (stem[0] != 'x')
            continue;
        SCOPED_TRACE(stem);
        ++seen;
        int w = 0, h = 0;
        TBytes pixels;
        EXPECT_EQ(DecodePng(ReadWholeFile(file), w, h, pixels), decodes.count(stem) == 1);
    }
    EXPECT_GT(seen, 0);
}

} // namespace
