// Pictures of long texts between the formats: GAEB 2000 holds PNG and JPEG
// in RTF, GAEB DA XML holds them as Base64 image elements; every picture goes
// through both with its bytes unchanged, and a picture a format cannot hold is
// a warning that names its place.

#include "write/GaebWriter.h"

#include "model/FileSystem.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct TPicture {
    std::string Place;
    TImageKind Kind;
    TBytes Data;
    float W, H;
    bool operator==(const TPicture&) const = default;
};

void Collect(const std::string& Place, const TRichText& Paras, std::vector<TPicture>& Out)
{
    for (const TRichPara& p : Paras)
        if (p.IsImage())
            Out.push_back({Place, p.Image->Kind, p.Image->Data, p.Image->W, p.Image->H});
}

void Collect(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<TPicture>& Out)
{
    for (const auto& i : Items) {
        Collect(S8(i->OZ + i->Kurztext), i->Langtext, Out);
        Collect(i->Children, Out);
    }
}

std::vector<TPicture> PicturesOf(const TGaebDoc& Doc)
{
    std::vector<TPicture> out;
    Collect("Vorbemerkungen", Doc.Vorbemerkungen, out);
    Collect(Doc.Items, out);
    return out;
}

// The file saved under Name in Dir, read back.
std::unique_ptr<TGaebDoc> SaveAndLoad(const TGaebDoc& Doc, const std::string& Dir, const std::string& Name,
    std::vector<std::u16string>* Warnings = nullptr)
{
    const std::string path = Dir + "/" + Name;
    SaveGaebFile(Doc, path, wmSave, TestStamp, Warnings);
    return LoadGaebFile(path);
}

// Display sizes survive a trip through RTF twips (and, with Tolerance, XML's
// whole pixels) to within rounding.
void ExpectSamePictures(const std::vector<TPicture>& A, const std::vector<TPicture>& B, float Tolerance = 0.05f)
{
    ASSERT_EQ(A.size(), B.size());
    for (std::size_t i = 0; i < A.size(); ++i) {
        SCOPED_TRACE(A[i].Place);
        EXPECT_EQ(A[i].Place, B[i].Place);
        EXPECT_EQ(A[i].Kind, B[i].Kind);
        EXPECT_TRUE(A[i].Data == B[i].Data);
        EXPECT_NEAR(A[i].W, B[i].W, Tolerance);
        EXPECT_NEAR(A[i].H, B[i].H, Tolerance * 2);
    }
}

} // namespace

TEST(Pictures, XmlThroughGaeb2000AndBack)
{
    const std::string dir = MakeTempDir();
    auto x83 = LoadGaebFile(FixturePath("xml/Pictures.X83"));
    std::vector<TPicture> before = PicturesOf(*x83);
    ASSERT_EQ(before.size(), 7u);

    std::vector<std::u16string> warnings;
    auto p83 = SaveAndLoad(*x83, dir, "a.P83", &warnings);
    // RTF has no GIF: the one GIF is left out and named; broken JPEG bytes go as they are.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(S8(warnings[0]), "Hinweistext \xE2\x80\x9ESkizzen\xE2\x80\x9C: Ein Bild im Format GIF kann eine "
                               "GAEB-2000-Datei nicht aufnehmen; es fehlt in der gespeicherten Datei.");
    before.erase(std::remove_if(before.begin(), before.end(), [](const TPicture& p) { return p.Kind == ikGif; }),
                 before.end());
    ExpectSamePictures(PicturesOf(*p83), before);

    auto x83again = SaveAndLoad(*p83, dir, "b.X83");
    ExpectSamePictures(PicturesOf(*x83again), before);
    const std::string written = ReadTextFile(dir + "/b.X83");
    EXPECT_NE(written.find("<p><image Type=\"image/png\" width=\"300\">iVBORw0KGgo"), std::string::npos);
    if (const std::string result = ValidateXml(dir + "/b.X83"); result != "skip")
        EXPECT_EQ(result, "");
}

TEST(Pictures, Gaeb2000ThroughXmlAndBackInBothSchemaVersions)
{
    const std::string dir = MakeTempDir();
    auto p83 = LoadGaebFile(std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.P83");
    const std::vector<TPicture> before = PicturesOf(*p83);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].W, 60); // picwgoal 1200 twips
    for (const char16_t* ns : {u"", u"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3"}) {
        SCOPED_TRACE(S8(ns));
        p83->XmlNamespace = ns;
        auto x83 = SaveAndLoad(*p83, dir, "a.X83");
        ExpectSamePictures(PicturesOf(*x83), before);
        const std::string result = ValidateXml(dir + "/a.X83");
        if (result != "skip")
            EXPECT_EQ(result, "") << ReadTextFile(dir + "/a.X83").substr(0, 2000);
        std::vector<std::u16string> warnings;
        auto back = SaveAndLoad(*x83, dir, "b.P83", &warnings);
        EXPECT_TRUE(warnings.empty());
        ExpectSamePictures(PicturesOf(*back), before);
    }
}

// Tenders of other programs: X83 -> P83 -> X83 keeps every picture's bytes.
TEST(Pictures, CorpusFilesKeepTheirPicturesThroughGaeb2000)
{
    if (!SharedAvailable("gaeb-corpus"))
        GTEST_SKIP() << "corpus missing";
    const std::string dir = MakeTempDir();
    int files = 0;
    for (const std::string& file : FilesWithExtensions(SharedPath("gaeb-corpus"), {"x83", "x81", "x86"})) {
        if (ReadTextFile(file).find("<image") == std::string::npos)
            continue;
        SCOPED_TRACE(file);
        ++files;
        auto doc = LoadGaebFile(file);
        const std::vector<TPicture> before = PicturesOf(*doc);
        EXPECT_FALSE(before.empty());
        std::vector<std::u16string> warnings;
        auto p83 = SaveAndLoad(*doc, dir, "a.P83", &warnings);
        for (const auto& w : warnings)
            EXPECT_EQ(S8(w).find("Bild"), std::string::npos) << S8(w);
        auto x83 = SaveAndLoad(*p83, dir, "b.X83");
        ExpectSamePictures(PicturesOf(*p83), before);
        ExpectSamePictures(PicturesOf(*x83), before);
    }
    EXPECT_GE(files, 5);
}

// A GAEB 2000 tender of another program: P83 -> X83 -> P83 keeps every
// picture's bytes; the display width goes through XML as whole pixels.
TEST(Pictures, CorpusGaeb2000KeepsItsPicturesThroughXml)
{
    if (!SharedAvailable("gaeb-corpus"))
        GTEST_SKIP() << "corpus missing";
    const std::string dir = MakeTempDir();
    int files = 0;
    for (const std::string& file : FilesWithExtensions(SharedPath("gaeb-corpus"), {"p83", "d83"})) {
        if (ReadTextFile(file).find("\\pict") == std::string::npos)
            continue;
        SCOPED_TRACE(file);
        ++files;
        auto doc = LoadGaebFile(file);
        const std::vector<TPicture> before = PicturesOf(*doc);
        EXPECT_FALSE(before.empty());
        auto x83 = SaveAndLoad(*doc, dir, "a.X83");
        std::vector<std::u16string> warnings;
        auto p83 = SaveAndLoad(*x83, dir, "b.P83", &warnings);
        ExpectSamePictures(PicturesOf(*x83), before, 0.4f);
        ExpectSamePictures(PicturesOf(*p83), before, 0.4f);
    }
    EXPECT_GE(files, 1);
}
