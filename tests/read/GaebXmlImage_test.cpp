// Pictures in GAEB DA XML texts: read into picture paragraphs with their
// bytes and display size; what cannot be drawn stays as a placeholder and is
// reported when the file opens.

#include "read/GaebXmlImage.h"
#include "read/GaebXmlReader.h"

#include "model/FileSystem.h"
#include "model/RichPicture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::unique_ptr<TGaebDoc> LoadFixture()
{
    return LoadGaebXmlFile(FixturePath("xml/Pictures.X83"));
}

std::vector<const TRichImage*> Pictures(const TRichText& Paras)
{
    std::vector<const TRichImage*> out;
    for (const TRichPara& p : Paras)
        if (p.IsImage())
            out.push_back(p.Image.get());
    return out;
}

// Every Base64 text of the image elements in File, decoded, in file order.
std::vector<TBytes> ImagesInFile(const std::string& File)
{
    const std::string text = ReadTextFile(File);
    std::vector<TBytes> out;
    for (std::size_t at = text.find("<image"); at != std::string::npos; at = text.find("<image", at + 1)) {
        const std::size_t start = text.find('>', at) + 1;
        TBytes bytes;
        DecodeBase64(std::string_view(text).substr(start, text.find("</image>", start) - start), bytes);
        out.push_back(bytes);
    }
    return out;
}

void CollectPictures(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<TBytes>& Out)
{
    for (const auto& i : Items) {
        for (const TRichImage* p : Pictures(i->Langtext))
            Out.push_back(p->Data);
        CollectPictures(i->Children, Out);
    }
}

} // namespace

TEST(XmlPictures, ReadIntoPictureParagraphs)
{
    auto doc = LoadFixture();
    const auto vorb = Pictures(doc->Vorbemerkungen);
    ASSERT_EQ(vorb.size(), 1u);
    EXPECT_EQ(vorb[0]->Kind, ikPng);
    EXPECT_EQ(vorb[0]->W, 0); // no width given: the pixel size rules
    EXPECT_EQ(vorb[0]->H, 0);

    const TGaebItem& detail = *doc->Items[0]->Children[0];
    ASSERT_EQ(detail.Langtext.size(), 7u); // heading, text, three table rows, picture, text
    EXPECT_EQ(S8(detail.Langtext[2].PlainText()), "Maß\tWert\t");
    EXPECT_EQ(S8(detail.Langtext[4].PlainText()), "Tiefe\t80 cm\t");
    ASSERT_TRUE(detail.Langtext[5].IsImage());
    const TRichImage& png = *detail.Langtext[5].Image;
    EXPECT_EQ(png.Kind, ikPng);
    EXPECT_EQ(png.Data, vorb[0]->Data);
    EXPECT_FLOAT_EQ(png.W, 225); // width="300" pixels at 96 per inch
    EXPECT_FLOAT_EQ(png.H, 112.5);

    const auto jpeg = Pictures(doc->Items[0]->Children[1]->Langtext);
    ASSERT_EQ(jpeg.size(), 1u);
    EXPECT_EQ(jpeg[0]->Kind, ikJpeg);
    EXPECT_EQ(jpeg[0]->Data, ImagesInFile(FixturePath("xml/Pictures.X83"))[2]); // Base64 over several lines

    // Nothing is dropped: each broken picture is a paragraph of its own.
    const auto remark = Pictures(doc->Items[0]->Children[2]->Langtext);
    ASSERT_EQ(remark.size(), 4u);
    EXPECT_EQ(remark[0]->Kind, ikGif);
    EXPECT_EQ(remark[1]->Kind, ikJpeg);
    EXPECT_EQ(remark[3]->Kind, ikJpeg);
    EXPECT_EQ(remark[3]->W, 0); // its width is useless without a readable header

    EXPECT_EQ(S8(doc->Items[0]->Children[0]->Kurztext), "Streifenfundament");
}

TEST(XmlPictures, UndrawablePicturesAreReportedByPlace)
{
    auto doc = LoadFixture();
    std::vector<std::string> warnings;
    for (const auto& w : doc->LoadWarnings)
        warnings.push_back(S8(w));
    const std::string place = "Hinweistext \xE2\x80\x9ESkizzen\xE2\x80\x9C: Ein Bild ";
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            place + "im Format GIF kann weder angezeigt noch gedruckt werden; es steht als Platzhalter da.",
                            place + "hat keine gültigen Base64-Daten; es steht als Platzhalter da.",
                            place + "ist kein lesbares JPEG-Bild; es steht als Platzhalter da.",
                            place + "ist kein lesbares JPEG-Bild; es steht als Platzhalter da.",
                        }));
}

TEST(XmlPictures, ManyBrokenPicturesAreCountedAfterTheFirstTen)
{
    std::string body;
    for (int i = 1; i <= 13; ++i)
        body += "<Item RNoPart=\"" + std::to_string(i) +
                "\"><Description><CompleteText><DetailTxt><Text><p><image Type=\"image/gif\">R0lGODlh</image></p>"
                "</Text></DetailTxt></CompleteText></Description></Item>";
    const std::string xml = "<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3\"><Award><BoQ><BoQBody><Itemlist>" +
                            body + "</Itemlist></BoQBody></BoQ></Award></GAEB>";
    const std::string path = MakeTempDir() + "/gif.X83";
    WriteWholeFile(path, xml);
    auto doc = LoadGaebXmlFile(path);
    ASSERT_EQ(doc->LoadWarnings.size(), 11u);
    EXPECT_EQ(S8(doc->LoadWarnings[0]).substr(0, 12), "Position 1: ");
    EXPECT_EQ(S8(doc->LoadWarnings[10]), "Dazu 3 weitere Bilder, die als Platzhalter dastehen.");
}

// Files of other programs: every image element of a long text or of the
// preliminary remarks becomes a picture paragraph with exactly its bytes.
TEST(XmlPictures, CorpusFilesKeepEveryPicture)
{
    if (!SharedAvailable("gaeb-corpus"))
        GTEST_SKIP() << "corpus missing";
    int files = 0;
    for (const std::string& file : FilesWithExtensions(SharedPath("gaeb-corpus"), {"x83", "x81", "x86"})) {
        if (ReadTextFile(file).find("<image") == std::string::npos)
            continue;
        SCOPED_TRACE(file);
        ++files;
        auto doc = LoadGaebXmlFile(file);
        std::vector<TBytes> read;
        for (const TRichImage* p : Pictures(doc->Vorbemerkungen))
            read.push_back(p->Data);
        CollectPictures(doc->Items, read);
        std::vector<TBytes> inFile = ImagesInFile(file);
        std::sort(read.begin(), read.end());
        std::sort(inFile.begin(), inFile.end());
        EXPECT_EQ(read, inFile);
        for (const TBytes& b : read)
            EXPECT_EQ(SniffImageKind(b), ikJpeg);
    }
    EXPECT_GE(files, 5);
}
