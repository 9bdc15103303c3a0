/*
 * Tests the PDF writer from number and string syntax up to whole saved documents: built-in width
 * tables and text fitting, the content operators each drawing call emits, and picture intake from
 * PNG and JPEG with deduplication and a pixel limit. Saved documents are checked for a consistent
 * cross-reference table and compared with golden files in normalised form. When qpdf and
 * poppler-utils are installed, the files are also read back by those tools. Each document gets
 * FixedTime as its CreationDate so its bytes are repeatable.
 */
#include "pdf/PdfWriter.h"

#include "model/Clock.h"
#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "pdf/GaebPdfTestDocs.h"
#include "pdf/PdfFileCheck.h"
#include "pdf/PdfSyntax.h"
#include "pdf/PngDecode.h"
#include "read/GaebCodepage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace {

// GoldenEmptyDocument expects this time as D:20240307090501 in the saved file.
const TDateTime FixedTime {2024, 3, 7, 9, 5, 1};

class PdfWriterTest : public ::testing::Test {
protected:
};

// Each content operator line ends in a newline, so this counts operator lines.
int CountLines(const std::string& S)
{
    int n = 0;
    for (char c : S)
        n += c == '\n';
    return n;
}

std::size_t Count(const std::string& S, const std::string& Piece)
{
    std::size_t n = 0;
    // The search resumes one byte after each hit, so overlapping occurrences are counted too.
    for (std::size_t p = S.find(Piece); p != std::string::npos; p = S.find(Piece, p + 1))
        ++n;
    return n;
}

// The value of a "Key:   value" line of pdfinfo.
std::string InfoValue(const std::string& Info, const std::string& Key)
{
    // The leading newline lets the first line match like every other; "Pages:          2" gives
    // "2".
    const std::string text = "\n" + Info;
    std::size_t p = text.find("\n" + Key + ":");
    if (p == std::string::npos)
        return "<missing>";
    // Skips the newline, the key and the colon, then the blanks before the value.
    p = text.find_first_not_of(' ', p + Key.size() + 2);
    return text.substr(p, text.find('\n', p) - p);
}

// A JPEG header: SOI, an APP0 segment and a start-of-frame with the given fields.
TBytes JpegHeader(unsigned char Sof, int W, int H, int Components)
{
    TBytes j = "\xFF\xD8";
    j += std::string("\xFF\xE0\x00\x06" "JFIF", 8);
    j += "\xFF\xFF"; // a fill byte before the next marker
    j += std::string("\xFF\xC0\x00\x11\x08", 5);
    // size() - 4 is the byte after the 0xFF just appended, so the frame type comes from Sof.
    j[j.size() - 4] = static_cast<char>(Sof);
    // Height and width are written high byte first, followed by the component count.
    j += static_cast<char>(H >> 8);
    j += static_cast<char>(H & 255);
    j += static_cast<char>(W >> 8);
    j += static_cast<char>(W & 255);
    j += static_cast<char>(Components);
    j += std::string(12, '\x11');
    j += "\xFF\xD9";
    return j;
}

TEST(PdfSyntax, NumberForm)
{
    // Values are rounded to at most three decimals with trailing zeros dropped; 0.0625 gives
    // 0.063, 9.9996 gives 10, and values rounding to zero, NaN and infinity all give "0" without a
    // sign.
    const std::vector<std::pair<float, std::string>> cases = {
        {595.28f, "595.28"}, {841.89f, "841.89"}, {12.5f, "12.5"}, {100.0f, "100"}, {0.05f, "0.05"}, {0.0f, "0"},
        {-3.25f, "-3.25"}, {-0.0001f, "0"}, {0.0625f, "0.063"}, {-0.0625f, "-0.063"}, {2.9999f, "3"},
        {0.45f, "0.45"}, {1234567.0f, "1234567"}, {9.9996f, "10"}, {2.0004f, "2"}, {std::nanf(""), "0"},
        {std::numeric_limits<float>::infinity(), "0"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FormatPdfNumber(value), text);
    }
}

TEST(PdfSyntax, StringForm)
{
    // Parentheses and backslash are escaped, non-ASCII characters go out as three-digit octal
    // Windows-1252 codes (€ as \200), and a character without such a code becomes "?".
    EXPECT_EQ(EscapePdfText(u"a(b)c\\d"), "a\\(b\\)c\\\\d");
    EXPECT_EQ(EscapePdfText(U("Straße Café")), "Stra\\337e Caf\\351");
    EXPECT_EQ(EscapePdfText(U("… € ü\n\x7F")), "\\205 \\200 \\374\\012\\177");
    EXPECT_EQ(EscapePdfText(u"\u4E2D"), "?");
}

TEST(PdfSyntax, TextStringsOutsideContentKeepTheirCharacters)
{
    // Text with a single-byte form stays a literal escaped string; text with €, the German quotes
    // or similar becomes a hex UTF-16 string with FEFF first, and empty text gives "()".
    EXPECT_EQ(PdfTextString(U("Köln (Süd)")), "(K\\366ln \\(S\\374d\\))");
    EXPECT_EQ(PdfTextString(U("12 €")), "<FEFF00310032002020AC>");
    EXPECT_EQ(PdfTextString(U("„x“")), "<FEFF201E0078201C>");
    EXPECT_EQ(PdfTextString(u""), "()");
}

TEST(PdfWidths, TellingValuesOfBothTables)
{
    struct TCase {
        const char* Text;
        int Regular, Bold;
    };
    // At size 1000 each width equals its table entry; italic shares the regular table and bold
    // italic the bold one, control characters count 0, and a character outside the code page is
    // measured as "?".
    const std::vector<TCase> cases = {
        {" ", 278, 278}, {"0", 556, 556}, {"9", 556, 556}, {"A", 667, 722}, {"W", 944, 944}, {"i", 222, 278},
        {"m", 833, 889}, {"@", 1015, 975}, {"ß", 611, 611}, {"…", 1000, 1000}, {"€", 556, 556},
        {"\u00A0", 278, 278}, {"\u00AD", 333, 333}, {"\x7F", 556, 556},
        {"'", 191, 238}, {"`", 333, 333}, {"ä", 556, 556}, {"Ö", 778, 778}, {"ü", 556, 611}, {"\u2014", 1000, 1000},
        {"\x01\t", 0, 0}, {"\u4E2D", 556, 611}, // measured as "?"
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        std::u16string s = U(c.Text);
        EXPECT_FLOAT_EQ(TPdfDocument::TextWidth(s, pfRegular, 1000), static_cast<float>(c.Regular));
        EXPECT_FLOAT_EQ(TPdfDocument::TextWidth(s, pfItalic, 1000), static_cast<float>(c.Regular));
        EXPECT_FLOAT_EQ(TPdfDocument::TextWidth(s, pfBold, 1000), static_cast<float>(c.Bold));
        EXPECT_FLOAT_EQ(TPdfDocument::TextWidth(s, pfBoldItalic, 1000), static_cast<float>(c.Bold));
    }
    // The integer sum scales with the size: "Ab" = 667 + 556.
    EXPECT_FLOAT_EQ(TPdfDocument::TextWidth(u"Ab", pfRegular, 9), 1223 * 9 / 1000.0f);
}

TEST(PdfWidths, FitText)
{
    // If not even one letter plus the ellipsis fits, only the ellipsis remains; text that fits,
    // trailing blanks included, comes back unchanged.
    EXPECT_EQ(TPdfDocument::FitText(u"Leistungsbeschreibung", pfRegular, 9, 10), u"\u2026");
    EXPECT_EQ(TPdfDocument::FitText(u"Kurz  ", pfRegular, 9, 100), u"Kurz  ");
    EXPECT_EQ(TPdfDocument::FitText(u"", pfBold, 9, 0), u"");
    // "Hallo …" fits exactly; the blank before the ellipsis is removed.
    float w = TPdfDocument::TextWidth(u"Hallo \u2026", pfBold, 9);
    EXPECT_EQ(TPdfDocument::FitText(u"Hallo Welt", pfBold, 9, w), u"Hallo\u2026");
    // A hair below the exact width still gives "Hallo…", because dropping the blank makes the
    // shorter form fit.
    EXPECT_EQ(TPdfDocument::FitText(u"Hallo Welt", pfBold, 9, w - 0.01f), u"Hallo\u2026");
    float w2 = TPdfDocument::TextWidth(u"Hallo W\u2026", pfBold, 9);
    // With room for one more letter the W is kept, so cutting works by character, not only at
    // blanks.
    EXPECT_EQ(TPdfDocument::FitText(u"Hallo Welt", pfBold, 9, w2), u"Hallo W\u2026");
}

TEST_F(PdfWriterTest, ContentOperators)
{
    TPdfDocument pdf;
    pdf.CreationDate = FixedTime;
    // Empty text does not even create a page.
    pdf.TextOut(45, 30, u"", pfBold, 9, 0.4f);
    EXPECT_EQ(pdf.PageCount(), 0) << "an empty text writes nothing";
    pdf.TextOut(45, 30, u"Titel", pfBold, 9, 0);
    EXPECT_EQ(pdf.PageCount(), 1);
    // The first drawing call creates page 0; y is measured from the top, so 841.89 - 30 = 811.89,
    // bold maps to /F2, and gray 0 adds no color operators.
    EXPECT_EQ(pdf.Page(0).Content, "BT /F2 9 Tf 45 811.89 Td (Titel) Tj ET\n");
    pdf.TextOut(45, 811.89f, U("Seite ü"), pfRegular, 7.5f, 0.4f);
    EXPECT_EQ(CountLines(pdf.Page(0).Content), 4);
    // A nonzero gray sets the fill color before the text and resets it to 0 g after, hence 4 lines
    // in all.
    EXPECT_NE(pdf.Page(0).Content.find("0.4 g\nBT /F1 7.5 Tf 45 30 Td (Seite \\374) Tj ET\n0 g\n"), std::string::npos);

    TPdfDocument ops;
    ops.Line(45, 801.89f, 550, 801.89f, 0.3f, 0.5f);
    ops.FillRect(10, 20, 30, 40, 0.9f);
    ops.TextRight(550, 100, u"12,50", pfRegular, 10, 0);
    ops.TextCenter(300, 100, u"AB", pfItalic, 10, 0);
    ops.TextOut(10, 100, u"Wort  ", pfBoldItalic, 10, 0, true);
    const float right = 550 - TPdfDocument::TextWidth(u"12,50", pfRegular, 10);
    const float wordW = TPdfDocument::TextWidth(u"Wort", pfBoldItalic, 10);
    // Line takes width then gray; FillRect turns its top y into the bottom edge (841.89 - 20 - 40
    // = 781.89); centring "AB" (13.34 wide at size 10) at 300 starts at 293.33; the underline lies
    // 1.3 below the baseline and covers "Wort" without its trailing blanks.
    EXPECT_EQ(ops.Page(0).Content,
        "0.5 G 0.3 w 45 40 m 550 40 l S 0 G\n"
        "0.9 g 10 781.89 30 40 re f 0 g\n"
        "BT /F1 10 Tf " + FormatPdfNumber(right) + " 741.89 Td (12,50) Tj ET\n"
        "BT /F3 10 Tf 293.33 741.89 Td (AB) Tj ET\n"
        "BT /F4 10 Tf 10 741.89 Td (Wort  ) Tj ET\n"
        "0 G 0.5 w 10 740.59 m " + FormatPdfNumber(10 + wordW) + " 740.59 l S 0 G\n");
}

TEST_F(PdfWriterTest, SelectPageOutsideTheListThrows)
{
    TPdfDocument pdf;
    pdf.CreationDate = FixedTime;
    // With no pages, even index 0 is out of range.
    EXPECT_THROW(pdf.SelectPage(0), std::out_of_range);
    pdf.AddPage();
    pdf.AddPage();
    pdf.SelectPage(0);
    pdf.TextOut(1, 1, u"a", pfRegular, 9, 0);
    EXPECT_THROW(pdf.SelectPage(2), std::out_of_range);
    EXPECT_THROW(pdf.SelectPage(-1), std::out_of_range);
    // After the failed selections page 0 is still current, so "b" lands there.
    pdf.TextOut(1, 1, u"b", pfRegular, 9, 0);
    EXPECT_EQ(CountLines(pdf.Page(0).Content), 2) << "a failed SelectPage keeps the current page";
    EXPECT_TRUE(pdf.Page(1).Content.empty());
}

TEST_F(PdfWriterTest, PicturesAreStoredOnceByKey)
{
    const TBytes png = ReadWholeFile(FixturePath("png/rgba_transparency.png"));
    const TBytes other = ReadWholeFile(FixturePath("png/gray_key.png"));
    TPdfDocument pdf;
    pdf.CreationDate = FixedTime;
    int w = -1, h = -1;
    // Each call reports the picture size in w and h, even when it returns an index stored earlier.
    EXPECT_EQ(pdf.AddImage(ikPng, png, w, h), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 1);
    w = h = -1;
    EXPECT_EQ(pdf.AddImage(ikPng, png, w, h), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(pdf.AddImage(ikPng, other, w, h), 1);
    EXPECT_EQ(pdf.ImageCount(), 2);
    // The key begins with the byte length of the file and a colon.
    EXPECT_EQ(pdf.Image(0).Key.substr(0, 3), "76:");
    EXPECT_EQ(InflateZlib(pdf.Image(0).Data), std::string("\xFF\xFF\xFF\x7F\x7F\x7F\x28\x32\x3C", 9));

    // A different picture of the same length gets its own object.
    TBytes changed = png;
    changed[changed.size() - 16] ^= 1; // inside the IDAT CRC, which is never checked
    // Same length but different bytes give a different hash, hence the new index 2.
    EXPECT_EQ(pdf.AddImage(ikPng, changed, w, h), 2);

    // Unusable data leaves the document unchanged.
    for (const auto& [kind, data] : std::vector<std::pair<TImageKind, TBytes>> {
             {ikPng, ""}, {ikPng, "not a picture"}, {ikNone, "\xFF\xD8 other bytes"},
             {ikJpeg, ReadWholeFile(FixturePath("png/gray1_black_white.png"))},
             {ikPng, ReadWholeFile(FixturePath("png/zlib_cut_short.png"))}}) {
        w = h = 7;
        // Each refusal returns -1 and sets both sizes to 0, including a PNG passed as JPEG and a
        // truncated zlib stream.
        EXPECT_EQ(pdf.AddImage(kind, data, w, h), -1);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    EXPECT_EQ(pdf.ImageCount(), 3);

    pdf.DrawImage(1, 10, 20, 30, 40);
    pdf.DrawImage(0, 0, 0, 1, 1);
    pdf.DrawImage(1, 0, 0, 1, 1);
    pdf.DrawImage(-1, 0, 0, 1, 1);
    pdf.DrawImage(3, 0, 0, 1, 1);
    // Indexes -1 and 3 draw nothing; the page lists each picture once, in order of first use.
    EXPECT_EQ(pdf.Page(0).Images, (std::vector<int> {1, 0}));
    // The matrix scales the unit square to 30 x 40, with its bottom-left corner at 841.89 - 20 -
    // 40 = 781.89.
    EXPECT_EQ(pdf.Page(0).Content.substr(0, 45), "q 30 0 0 40 10 781.89 cm /Im1 Do Q\nq 1 0 0 1 ");
    EXPECT_EQ(CountLines(pdf.Page(0).Content), 3);
}

TEST(PdfJpeg, HeaderFields)
{
    struct TCase {
        TBytes Data;
        bool Ok;
        const char* ColorSpace;
        const char* Extra;
        int W, H;
    };
    TBytes tooShortForFrame = JpegHeader(0xC0, 10, 20, 3);
    tooShortForFrame.resize(tooShortForFrame.size() - 15); // frame marker 9 bytes before the end
    // One component gives gray, three RGB and four CMYK with a Decode array; two components, zero
    // width, a truncated header and non-JPEG data are refused.
    const std::vector<TCase> cases = {
        {JpegHeader(0xC0, 640, 480, 3), true, "/DeviceRGB", "", 640, 480},
        {JpegHeader(0xC2, 2, 1, 1), true, "/DeviceGray", "", 2, 1},
        {JpegHeader(0xCF, 300, 200, 4), true, "/DeviceCMYK", "/Decode [1 0 1 0 1 0 1 0]", 300, 200},
        {JpegHeader(0xC0, 10, 10, 2), false, "", "", 0, 0},
        {JpegHeader(0xC0, 0, 10, 3), false, "", "", 0, 0},
        {tooShortForFrame, false, "", "", 0, 0},
        {"\xFF\xD8\xFF", false, "", "", 0, 0},
        {TBytes("\x89PNG\r\n\x1a\n", 8) + TBytes(40, 'x'), false, "", "", 0, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const TCase& c = cases[i];
        TPdfImage img;
        ASSERT_EQ(PrepareJpeg(c.Data, img), c.Ok);
        if (!c.Ok)
            continue;
        EXPECT_EQ(img.ColorSpace, c.ColorSpace);
        EXPECT_EQ(img.Extra, c.Extra);
        EXPECT_EQ(img.Filter, "/DCTDecode");
        EXPECT_EQ(img.Width, c.W);
        EXPECT_EQ(img.Height, c.H);
        // The JPEG bytes pass through unchanged for /DCTDecode.
        EXPECT_EQ(img.Data, c.Data);
    }
    // The frame marker exactly 10 bytes before the end still gives its fields.
    TBytes edge = JpegHeader(0xC0, 10, 20, 3);
    edge.resize(edge.size() - 14);
    TPdfImage img;
    EXPECT_TRUE(PrepareJpeg(edge, img));
}

TEST_F(PdfWriterTest, PicturesAboveThePixelLimitAreRefusedUnread)
{
    // 7072 x 7071 pixels are just above 50 megapixels, 10000 x 5000 exactly at the limit.
    TBytes atLimitCut = reporttest::MakePng(0, 1, 10'000, 5'000, false);
    atLimitCut.resize(atLimitCut.size() - 40); // cut inside the image data: unusable, not too large
    struct TCase {
        const char* What;
        TImageKind Kind;
        TBytes Data;
        int Result, W, H;
    };
    // Too-large pictures return PdfImageTooLarge yet still report their size, read from the header
    // alone (8000 x 6251 = 50,008,000 pixels); the cut PNG at the limit only fails as unusable,
    // showing that the size check let it through.
    const std::vector<TCase> cases = {
        {"PNG above", ikPng, reporttest::MakePng(0, 1, 7'072, 7'071, false), PdfImageTooLarge, 7'072, 7'071},
        {"PNG at the limit", ikPng, atLimitCut, -1, 0, 0},
        {"JPEG above", ikJpeg, JpegHeader(0xC0, 8'000, 6'251, 3), PdfImageTooLarge, 8'000, 6'251},
        {"JPEG at the limit", ikJpeg, JpegHeader(0xC0, 10'000, 5'000, 3), 0, 10'000, 5'000},
    };
    TPdfDocument pdf;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        int w = -1, h = -1;
        EXPECT_EQ(pdf.AddImage(c.Kind, c.Data, w, h), c.Result);
        EXPECT_EQ(w, c.W);
        EXPECT_EQ(h, c.H);
    }
    // Only the JPEG at the limit was added.
    EXPECT_EQ(pdf.ImageCount(), 1);
}

TEST_F(PdfWriterTest, PngIsKeptOnlyDeflated)
{
    // 2400 x 1800 RGB pixels are 12.96 MB decoded; a smooth picture deflates to a
    // small fraction, and the image holds no buffer the size of the pixels.
    auto sample = [](int X, int Y, int C) { return static_cast<unsigned>((X / 40 + Y / 30 + C * 50) & 255); };
    const TBytes png = reporttest::MakePng(2, 8, 2'400, 1'800, false, sample);
    TPdfDocument pdf;
    int w = 0, h = 0;
    ASSERT_EQ(pdf.AddImage(ikPng, png, w, h), 0);
    const TPdfImage& img = pdf.Image(0);
    const std::size_t raw = 2'400u * 1'800u * 3u;
    // Capacity is checked rather than size, so a decode-sized buffer that was reserved and kept
    // would also fail; the bound is 12,960,000 / 50 = 259,200 bytes.
    EXPECT_LT(img.Data.capacity(), raw / 50) << "stored " << img.Data.size() << " bytes";
    TBytes pixels;
    ASSERT_TRUE(DecodePng(png, w, h, pixels));
    EXPECT_TRUE(InflateZlib(img.Data) == pixels);
    EXPECT_TRUE(img.Data == ZlibCompress(pixels)) << "deflated piece by piece, the stream is the one of all pixels at once";
}

TEST(PdfKey, Lookup3AndLength)
{
    // Reference values of hashlittle with initial value 0.
    EXPECT_EQ(PictureKey(""), "0:DEADBEEF");
    // The key is the byte length, a colon and the hash as eight uppercase hex digits.
    EXPECT_EQ(PictureKey("Four score and seven years ago"), "30:17770551");
}

TEST_F(PdfWriterTest, GoldenEmptyDocument)
{
    TPdfDocument pdf;
    pdf.CreationDate = FixedTime;
    TBytes bytes = pdf.SaveToBytes();
    // Saving a document with nothing drawn still yields one page.
    EXPECT_EQ(pdf.PageCount(), 1);
    ExpectConsistentXref(bytes);
    ExpectGoldenPdf("empty.pdf", bytes);
    EXPECT_EQ(bytes.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // The date stays readable after normalisation, which changes only stream contents and offsets.
    EXPECT_EQ(NormalisedPdf(bytes).find("/CreationDate (D:20240307090501)") != std::string::npos, true);
    // A document without fields has no form dictionary.
    EXPECT_EQ(bytes.find("/AcroForm"), std::string::npos);
}

TEST_F(PdfWriterTest, GoldenTextWithEscapes)
{
    TPdfDocument pdf;
    pdf.CreationDate = FixedTime;
    pdf.Title = U("LV Straße (Bauabschnitt 1)");
    pdf.Subject = u"Neubau \\ Umbau";
    pdf.Creator = u"Brisolt";
    // Covers all four fonts, underline, gray, the info strings and a second page, with characters
    // that need escaping.
    pdf.TextOut(45, 30, U("Grüße (netto) C:\\Pfad – 1.234,50 € …"), pfBold, 9, 0, true);
    pdf.TextRight(550, 50, U("Summe: 99,00 €"), pfRegular, 9, 0.4f);
    pdf.TextCenter(297.64f, 70, u"Mitte", pfItalic, 12, 0);
    pdf.Line(45, 80, 550, 80, 0.3f, 0.5f);
    pdf.FillRect(45, 90, 505, 12, 0.9f);
    pdf.AddPage();
    pdf.TextOut(45, 30, u"Seite 2", pfBoldItalic, 9, 0);
    TBytes bytes = pdf.SaveToBytes();
    ExpectConsistentXref(bytes);
    ExpectGoldenPdf("text_escapes.pdf", bytes);
}

TEST_F(PdfWriterTest, GoldenPicture)
{
    TPdfDocument pdf;
    pdf.CreationDate = FixedTime;
    int w = 0, h = 0;
    const int img = pdf.AddImage(ikPng, ReadWholeFile(FixturePath("png/palette_alpha_table.png")), w, h);
    ASSERT_EQ(img, 0);
    pdf.TextOut(45, 30, u"Ohne Bild", pfRegular, 9, 0);
    pdf.AddPage();
    pdf.DrawImage(img, 45, 100, 80, 20);
    pdf.DrawImage(img, 45, 200, 40, 10);
    TBytes bytes = pdf.SaveToBytes();
    ExpectConsistentXref(bytes);
    ExpectGoldenPdf("picture.pdf", bytes);
    // The picture object is number 8, after the fixed objects.
    EXPECT_EQ(Count(bytes, "/XObject << /Im0 8 0 R >>"), 1u) << "only the second page uses the picture";
}

TEST_F(PdfWriterTest, GoldenFormFields)
{
    TPdfDocument pdf;
    pdf.CreationDate = FixedTime;
    pdf.TextOut(45, 100, u"Position 1", pfRegular, 9, 0);
    TPdfField* ep = pdf.AddTextField(u"EP_1", 400, 90.5f, 60, 12.5f);
    ep->Align = 2;
    ep->Background = true;
    ep->Format = u"AFNumber_Format(2, 2, 0, 0, \"\", false);";
    ep->Keystroke = u"AFNumber_Keystroke(2, 2, 0, 0, \"\", false);";
    TPdfField* gp = pdf.AddTextField(u"GP_1", 480, 90.5f, 70, 12.5f);
    gp->Align = 2;
    gp->ReadOnly = true;
    gp->Value = U("1.234,50 €");
    gp->Calc = u"event.value = 2 * AFMakeNumber(this.getField(\"EP_1\").value);";
    gp->Format = ep->Format;
    pdf.AddPage();
    TPdfField* rate = pdf.AddTextField(u"USt_Satz", 200, 50, 30, 12.5f);
    rate->Align = 1;
    rate->Value = u"19";
    rate->Background = true;
    TPdfField* sum = pdf.AddTextField(u"Summe_(1)", 480, 50, 70, 12.5f);
    sum->ReadOnly = true;
    sum->Calc = u"event.value = this.getField(\"GP_1\").value;";
    pdf.AddPage();
    pdf.TextOut(45, 30, u"Ort, Datum", pfRegular, 10, 0);
    // Page 2 is already current after AddPage, so selecting it changes nothing.
    pdf.SelectPage(2);
    TPdfField* place = pdf.AddTextField(u"Ort_Datum", 45, 700, 200, 14);
    place->FontSize = 10;
    place->Value = U("Köln");
    // A trailing page without fields must get no /Annots.
    pdf.AddPage();
    TBytes bytes = pdf.SaveToBytes();
    ExpectConsistentXref(bytes);
    ExpectGoldenPdf("form_fields.pdf", bytes);
    // Fields 8..12, appearances 13..17, pages from 18.
    EXPECT_NE(bytes.find("/Fields [8 0 R 9 0 R 10 0 R 11 0 R 12 0 R ]"), std::string::npos);
    // Only fields with a calculation, GP_1 and Summe_(1), appear in the calculation order.
    EXPECT_NE(bytes.find("/CO [9 0 R 11 0 R ]"), std::string::npos);
    EXPECT_NE(bytes.find("/Annots [8 0 R 9 0 R ]"), std::string::npos);
    EXPECT_EQ(Count(bytes, "/Annots"), 3u) << "the last page has no field";
    // No page gets an XObject resource entry, since no picture is drawn.
    EXPECT_EQ(Count(bytes, "/XObject <<"), 0u);
}

TEST_F(PdfWriterTest, SavedFileIsReadByPdfTools)
{
    if (!ToolAvailable("qpdf") || !ToolAvailable("pdftotext") || !ToolAvailable("pdfinfo"))
        GTEST_SKIP() << "qpdf or poppler-utils missing";
    TPdfDocument pdf;
    pdf.CreationDate = FixedTime;
    pdf.Title = U("LV Grüße");
    // „“ – € differ between Windows-1252 and the PDFDocEncoding of information strings.
    pdf.Subject = U("Kita „Sonnenblume“ – 12 €");
    pdf.Creator = u"Brisolt";
    const std::string line = "Grüße äöü ÄÖÜ ß € … Straße (Ölweg) 12\\3";
    pdf.TextOut(45, 100, U(line), pfRegular, 10, 0, true);
    pdf.TextOut(45, 120, U("Fett: Maß"), pfBold, 10, 0.3f);
    int w = 0, h = 0;
    // The index from AddImage goes straight to DrawImage.
    pdf.DrawImage(pdf.AddImage(ikPng, ReadWholeFile(FixturePath("png/all_filters.png")), w, h), 45, 200, 30, 100);
    TPdfField* f = pdf.AddTextField(u"EP_1", 400, 90, 60, 12.5f);
    f->Value = u"3,50";
    f->Calc = u"event.value = 1;";
    f->Keystroke = u"AFNumber_Keystroke(2, 2, 0, 0, \"\", false);";
    pdf.AddPage();
    pdf.TextOut(45, 100, u"Seite zwei", pfItalic, 10, 0);

    const std::string dir = MakeTempDir();
    const std::string file = dir + "/probe.pdf";
    pdf.SaveToFile(file);
    std::string out;
    // qpdf must both exit with 0 and report no errors.
    EXPECT_EQ(RunCommand("qpdf --check '" + file + "' 2>&1", out), 0) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors found"), std::string::npos) << out;
    ASSERT_EQ(RunCommand("pdftotext -enc UTF-8 '" + file + "' - 2>&1", out), 0) << out;
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_NE(out.find("Fett: Maß"), std::string::npos) << out;
    EXPECT_NE(out.find("Seite zwei"), std::string::npos) << out;
    ASSERT_EQ(RunCommand("pdfinfo -enc UTF-8 '" + file + "' 2>&1", out), 0) << out;
    // Values read back as UTF-8 must equal the input, covering both the literal and the hex string
    // form.
    EXPECT_EQ(InfoValue(out, "Title"), "LV Grüße") << out;
    EXPECT_EQ(InfoValue(out, "Subject"), "Kita „Sonnenblume“ – 12 €") << out;
    EXPECT_EQ(InfoValue(out, "Pages"), "2") << out;
    EXPECT_EQ(InfoValue(out, "Producer"), "Brisolt") << out;
    EXPECT_EQ(InfoValue(out, "Form"), "AcroForm") << out;
    // A4 in points.
    EXPECT_EQ(InfoValue(out, "Page size").substr(0, 21), "595.28 x 841.89 pts (") << out;
    std::filesystem::remove_all(dir);
}

TEST_F(PdfWriterTest, WidthTablesAgreeWithPoppler)
{
    if (!ToolAvailable("pdftotext"))
        GTEST_SKIP() << "poppler-utils missing";
    // Every code whose glyph poppler measures, one per line at 1000 points, so
    // that each word's box is exactly its advance width. The settings for
    // undefined codes, 160 and 173 are ours alone and left out.
    const std::u16string skip = u"\x7F\x81\x8D\x8F\x90\x9D\xA0\xAD";
    for (TPdfFont font : {pfRegular, pfBold}) {
        SCOPED_TRACE(static_cast<int>(font));
        TPdfDocument pdf;
        pdf.CreationDate = FixedTime;
        // The tall page holds all 215 lines: the last one is at 2000 + 214 * 1300 = 280,200.
        pdf.PageHeight = 300000;
        std::vector<char16_t> drawn;
        float y = 2000;
        for (int code = 33; code < 256; ++code) {
            char16_t c = Cp1252ToChar(static_cast<std::uint8_t>(code));
            // The skip list holds raw codes, so the check uses code rather than the converted
            // character.
            if (skip.find(static_cast<char16_t>(code)) != std::u16string::npos)
                continue;
            pdf.TextOut(100, y, std::u16string(1, c), font, 1000, 0);
            drawn.push_back(c);
            y += 1300;
        }
        const std::string dir = MakeTempDir();
        pdf.SaveToFile(dir + "/widths.pdf");
        std::string out;
        ASSERT_EQ(RunCommand("pdftotext -bbox '" + dir + "/widths.pdf' - 2>&1", out), 0) << out;
        std::vector<int> measured;
        // Each word box of pdftotext -bbox gives xMax - xMin, which at size 1000 equals the table
        // value in points.
        for (std::size_t p = out.find("<word xMin=\""); p != std::string::npos; p = out.find("<word xMin=\"", p + 1)) {
            double xMin = std::stod(out.substr(p + 12));
            std::size_t xm = out.find("xMax=\"", p);
            measured.push_back(static_cast<int>(std::lround(std::stod(out.substr(xm + 6)) - xMin)));
        }
        // One word per drawn character is needed, or the pairing below would be off.
        ASSERT_EQ(measured.size(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_EQ(measured[i], std::lround(TPdfDocument::TextWidth(std::u16string(1, drawn[i]), font, 1000)))
                << "character U+" << std::hex << static_cast<int>(drawn[i]);
        std::filesystem::remove_all(dir);
    }
}

TEST_F(PdfWriterTest, SaveToFileFailsWithoutLeavingAFile)
{
    TPdfDocument pdf;
    pdf.CreationDate = FixedTime;
    const std::string dir = MakeTempDir();
    // Saving into a missing directory throws and leaves no file behind.
    EXPECT_THROW(pdf.SaveToFile(dir + "/missing/x.pdf"), EGaebError);
    EXPECT_FALSE(FileExists(dir + "/missing/x.pdf"));
    pdf.SaveToFile(dir + "/ok.pdf");
    // With the fixed date, the file holds exactly the bytes SaveToBytes returns.
    EXPECT_EQ(ReadWholeFile(dir + "/ok.pdf"), pdf.SaveToBytes());
    std::filesystem::remove_all(dir);
}

} // namespace
