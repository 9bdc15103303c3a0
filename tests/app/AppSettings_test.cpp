// The settings file: defaults, reading, writing, keeping what others wrote.

#include "app/AppSettings.h"
#include "model/FileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Each test gets a fresh temporary folder; File is the settings path inside it, and nothing exists
// there until a test writes it or calls Save.
struct SettingsFile : ::testing::Test {
    std::string Dir = MakeTempDir();
    std::string File = Dir + "/BrisoltEditor.ini";
    // Binary mode writes "\r\n" and the UTF-8 byte order mark byte for byte, so the reader's own
    // handling of them is what gets tested.
    void Write(const std::string& Text) { std::ofstream(File, std::ios::binary) << Text; }
    TAppSettings Loaded()
    {
        TAppSettings s(File);
        s.Load();
        return s;
    }
};

} // namespace

TEST_F(SettingsFile, FirstRunGivesDefaultsAndWritesNothing)
{
    TAppSettings s = Loaded();
    EXPECT_EQ(s.UStSatz, 19);
    EXPECT_EQ(s.BieterName1, u"");
    EXPECT_EQ(s.LastDir, "");
    // Loading alone must not create the file; only Save writes it.
    EXPECT_FALSE(FileExists(File));
}

TEST_F(SettingsFile, FolderFollowsXdgConfigHome)
{
    // The variable is saved first and restored or unset at the end, so later tests see the
    // environment as it was.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", (Dir + "/conf").c_str(), 1);
    const std::string folder = TAppSettings::AppDataDir();
    EXPECT_EQ(folder, Dir + "/conf/Brisolt Editor");
    // AppDataDir creates the folder under $XDG_CONFIG_HOME as well as naming it.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(TAppSettings().FileName(), folder + "/BrisoltEditor.ini");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(SettingsFile, RateValues)
{
    struct Case {
        const char* Text;
        double Rate;
    } cases[] = {{"7", 7}, {"7.5", 7.5}, {"7,5", 19}, {"abc", 19}, {"", 19}};
    for (const auto& c : cases) {
        Write(std::string("[Angebot]\nUStSatz=") + c.Text + "\n");
        EXPECT_EQ(Loaded().UStSatz, c.Rate) << c.Text;
    }
}

TEST_F(SettingsFile, ReadsWithByteOrderMarkAndAnyCase)
{
    // The byte order mark, CRLF line ends, any case in section and key names, and spaces around
    // "=" are all accepted.
    Write("\xEF\xBB\xBF[bieter]\r\nNAME1=M\xC3\xBCller Bau\r\nort = Kassel\r\n[ALLGEMEIN]\r\nLetzterOrdner=/daten/\r\n");
    TAppSettings s = Loaded();
    EXPECT_EQ(s.BieterName1, U("Müller Bau"));
    EXPECT_EQ(s.BieterOrt, u"Kassel");
    EXPECT_EQ(s.LastDir, "/daten/");
}

TEST_F(SettingsFile, NewFileHasEveryKeyInOrder)
{
    TAppSettings s(File);
    s.BieterName1 = U("Müller Bau");
    s.UStSatz = 7.5;
    s.LastDir = "/daten/";
    s.Save();
    // A new file lists every key of each section in a fixed order, empty ones included, and writes
    // 7.5 with a dot.
    EXPECT_EQ(ReadTextFile(File), "[Bieter]\nName1=M\xC3\xBCller Bau\nName2=\nStrasse=\nPLZ=\nOrt=\n"
                                  "[Angebot]\nUStSatz=7.5\n[Allgemein]\nLetzterOrdner=/daten/\n");
    EXPECT_EQ(Loaded().BieterName1, U("Müller Bau"));
}

TEST_F(SettingsFile, SavingKeepsWhatOthersWrote)
{
    // Comments, foreign sections and unknown keys must survive a save.
    Write("; von Hand\n[Fenster]\nBreite=1220\n\n[Bieter]\nName1=Alt\nTelefon=0561 1234\n\n[Angebot]\nUStSatz=16\n");
    TAppSettings s = Loaded();
    s.BieterName1 = u"Neu";
    s.UStSatz = 19;
    s.Save();
    // Keys the file lacked are added after the last line of their section, before its blank line;
    // a missing section is appended at the end.
    EXPECT_EQ(ReadTextFile(File), "; von Hand\n[Fenster]\nBreite=1220\n\n[Bieter]\nName1=Neu\nTelefon=0561 1234\n"
                                  "Name2=\nStrasse=\nPLZ=\nOrt=\n\n[Angebot]\nUStSatz=19\n[Allgemein]\nLetzterOrdner=\n");
}
