/*
 * Checks how SaveGaebFile turns a sample document into a file. The target's extension chooses
 * between DA XML and GAEB 2000, and the document's own FileFormat decides only when the extension
 * does not. The tests also cover the encoding and last bytes of both formats, that a save replaces
 * the target and leaves no extra file, the error text and untouched target when a save fails, and
 * the warning listing characters GAEB 2000 cannot hold. Each test writes into its own directory
 * from MakeTempDir and stamps every save with TestStamp.
 */
#include "write/GaebWriter.h"

#include "model/GaebError.h"
#include "support/TestSupport.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// True when S begins with Prefix; when S is shorter, compare takes all of S, the lengths differ
// and the result is false.
bool StartsWith(const std::string& S, const std::string& Prefix)
{
    return S.compare(0, Prefix.size(), Prefix) == 0;
}

} // namespace

TEST(GaebSave, ExtensionPicksTheFormat)
{
    struct {
        const char* Name;
        TGaebFileFormat DocFormat;
        bool Xml;
    } cases[] = {
        {"LV.X83", gfP2000, true}, {"LV.P83", gfXml, false}, {"Export.XML", gfP2000, true}, {"Export.txt", gfXml, true},
        {"Export.txt", gfP2000, false}, {"Export", gfUnknown, false}, {"LV.D83", gfXml, false}, {"a.x/LV", gfXml, true},
        {"a.x8/LV", gfP2000, false},
    };
    std::string dir = MakeTempDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto doc = MakeSampleDoc(false);
        doc->FileFormat = c.DocFormat;
        std::string file = dir + "/" + c.Name;
        // Creates the a.x and a.x8 folders that the last two cases write into; for the other cases
        // this is the test directory, which already exists.
        fs::create_directories(fs::path(file).parent_path());
        SaveGaebFile(*doc, file, wmSave, TestStamp);
        std::string text = ReadTextFile(file);
        EXPECT_EQ(StartsWith(text, "<?xml"), c.Xml);
        EXPECT_EQ(StartsWith(text, "#begin[GAEB]\r\n"), !c.Xml);
        // No file named as the target plus .tmp may remain once the save has succeeded.
        EXPECT_FALSE(fs::exists(file + ".tmp"));
    }
    EXPECT_TRUE(IsXmlFileName("C:\\Daten\\LV.x86"));
    EXPECT_FALSE(IsXmlFileName("LV.x8"));
    EXPECT_TRUE(IsP2000FileName("LV.d81"));
    EXPECT_TRUE(IsP2000FileName("LV.pdf")); // any .p?? name
    EXPECT_FALSE(IsP2000FileName("LV.txt"));
}

TEST(GaebSave, EncodingsAndLastBytes)
{
    std::string dir = MakeTempDir();
    auto doc = MakeSampleDoc(false);
    // The euro sign is in Windows-1252 but U+4E2D is not, so the P83 save has to write this short
    // text as RTF.
    doc->Items[1]->Kurztext = U("Erd€arbeiten 中");
    SaveGaebFile(*doc, dir + "/LV.P83", wmSave, TestStamp);
    SaveGaebFile(*doc, dir + "/LV.X83", wmSave, TestStamp);
    std::string p2 = ReadTextFile(dir + "/LV.P83");
    std::string xml = ReadTextFile(dir + "/LV.X83");
    // The short text goes as RTF, whose \uN escape keeps the character.
    EXPECT_NE(p2.find("\\pard\\plain\\fs20 Erd\\'80arbeiten \\u20013?\\par"), std::string::npos);
    EXPECT_NE(xml.find("Erd€arbeiten 中"), std::string::npos);
    EXPECT_TRUE(p2.ends_with("#end[GAEB]\r\n"));
    EXPECT_TRUE(xml.ends_with("</GAEB>\r\n"));
    // The first line break comes exactly three characters after the start of "?>", just past its
    // \r, so the XML declaration ends its own CRLF line.
    EXPECT_EQ(xml.find('\n'), xml.find("?>") + 3);
}

TEST(GaebSave, ReplacesTheTargetAndLeavesAUsersTmpFileAlone)
{
    std::string dir = MakeTempDir();
    std::string file = dir + "/LV.P83";
    // A stale target and a user's file that happens to carry the .tmp name: the save must replace
    // the first and must not touch the second.
    std::ofstream(file) << "old";
    std::ofstream(file + ".tmp") << "the user's own file";
    auto doc = MakeSampleDoc(false);
    SaveGaebFile(*doc, file, wmSave, TestStamp);
    EXPECT_TRUE(StartsWith(ReadTextFile(file), "#begin[GAEB]"));
    EXPECT_EQ(ReadTextFile(file + ".tmp"), "the user's own file");
    // Only the two files made above remain, so the save left no temporary file of its own.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST(GaebSave, FailuresNameTheFileAndKeepTheTarget)
{
    std::string dir = MakeTempDir();
    auto doc = MakeSampleDoc(false);

    // A folder that cannot take the temporary file.
    std::string missing = dir + "/fehlt/LV.X83";
    try {
        SaveGaebFile(*doc, missing, wmSave, TestStamp);
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        // The message names the target path as the caller gave it, not the temporary file's path.
        EXPECT_EQ(std::string(e.what()),
            "Die Datei \"" + missing + "\" kann nicht erstellt werden: Datei oder Verzeichnis nicht gefunden.");
    }

    // A read-only target keeps its content.
    std::string target = dir + "/LV.P84";
    std::ofstream(target) << "old";
    // With the target read-only, removing the old file fails, so the error speaks of deleting, and
    // the old content must still be there.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        SaveGaebFile(*doc, target, wmAngebot, TestStamp);
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        EXPECT_EQ(std::string(e.what()), "Die Datei \"" + target + "\" kann nicht gelöscht werden: Keine Berechtigung.");
    }
    EXPECT_EQ(ReadTextFile(target), "old");

    // The target is a folder.
    std::string folder = dir + "/Ordner.X83";
    fs::create_directory(folder);
    // A child folder makes the directory non-empty; it must still exist after the failed save.
    fs::create_directory(folder + "/inhalt");
    EXPECT_THROW(SaveGaebFile(*doc, folder, wmSave, TestStamp), EGaebError);
    EXPECT_TRUE(fs::is_directory(folder + "/inhalt"));
    // Nothing is left behind by any of the failures.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST(GaebSave, XmlKeepsCharactersBeyondTheBasicPlane)
{
    std::string dir = MakeTempDir();
    auto doc = MakeSampleDoc(false);
    // An astral character as a valid surrogate pair, then a lone high surrogate before C and a
    // lone low surrogate at the end.
    doc->Items[1]->Kurztext = std::u16string(u"A\U0001F600B") + char16_t(0xD800) + u"C" + char16_t(0xDC00);
    SaveGaebFile(*doc, dir + "/LV.X83", wmSave, TestStamp);
    // The pair becomes its four-byte UTF-8 form, and each lone surrogate becomes U+FFFD (EF BF
    // BD), the last one right before the span closes.
    EXPECT_NE(ReadTextFile(dir + "/LV.X83").find("A\xF0\x9F\x98\x80" "B\xEF\xBF\xBD" "C\xEF\xBF\xBD</span>"), std::string::npos);
}

// Values that cannot be RTF (units, names, addresses) hold only what the code
// page has; the save names every character it had to write as "?".
TEST(GaebSave, P2000NamesTheCharactersItCannotHold)
{
    std::string dir = MakeTempDir();
    auto doc = MakeSampleDoc(false);
    doc->BieterName1 = u"\u0141\u00F3d\u017A Bau";
    doc->PrjName = u"Br\u00FCcke \u2264 5 m \U0001F600 \u0141";
    std::vector<std::u16string> warnings;
    // Over both fields the save gives one warning. It lists each character once in the order
    // written: the project name's ≤, 😀 and Ł, then the bidder's ź, while the bidder's Ł is already
    // listed and ó fits the code page.
    SaveGaebFile(*doc, dir + "/LV.P83", wmSave, TestStamp, &warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(S8(warnings[0]), "Zeichen, die eine GAEB-2000-Datei nicht darstellen kann, stehen in ihr als „?“: "
                               "„≤“, „😀“, „Ł“, „ź“.");
    const std::string bytes = ReadTextFile(dir + "/LV.P83");
    // GaebFileBytes must produce exactly the bytes the save put on disk.
    EXPECT_EQ(GaebFileBytes(*doc, dir + "/LV.P83", wmSave, TestStamp), bytes);
    warnings.clear();
    SaveGaebFile(*doc, dir + "/LV.X83", wmSave, TestStamp, &warnings);
    // XML can hold every one of these characters, so the same document gives no warning.
    EXPECT_TRUE(warnings.empty());
}
