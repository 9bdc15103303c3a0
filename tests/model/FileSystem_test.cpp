/*
 * Tests WriteFileAtomic on a table of targets: new and existing files, files with set permissions,
 * symlinks, FIFOs, folders, read-only files, a missing folder and an empty name. A second test
 * covers a folder the process cannot write. Each case prepares a fresh temporary folder, writes
 * "neu", compares any EGaebError message with the expected text, runs its own checks and lists the
 * folder, so a leftover temporary file would show. Modes are read with stat and the umask, so the
 * tests rely on POSIX.
 */
#include "model/FileSystem.h"

#include "model/GaebError.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& Path)
{
    return ReadTextFile(Path);
}

void Put(const std::string& Path, const std::string& Text)
{
    // The temporary stream is flushed and closed at the end of the statement; binary mode writes
    // Text byte for byte.
    std::ofstream(Path, std::ios::binary) << Text;
}

mode_t ModeOf(const std::string& Path)
{
    struct stat st {};
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(::stat(Path.c_str(), &st), 0);
    // Keeps only the permission bits (07777) and drops the file-type bits, so the result compares
    // directly with values like 0600.
    return st.st_mode & 07777;
}

// Every name in Dir, for checking that nothing was left behind.
std::vector<std::string> Names(const std::string& Dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir))
        names.push_back(e.path().filename().string());
    // Sorting makes the comparison with After independent of directory order; every After list is
    // written in sorted order.
    std::sort(names.begin(), names.end());
    return names;
}

// One table row. Check may be nullptr, and After is empty for cases whose target folder never
// holds a file.
struct TAtomicCase {
    const char* Name;
    // Prepares Dir and returns the target path handed to WriteFileAtomic.
    std::function<std::string(const std::string& Dir)> Prepare;
    // Empty: the write succeeds. Else the expected message, "%s" standing for the target.
    std::string Error;
    // Checks after the call.
    std::function<void(const std::string& Dir)> Check;
    // Names the folder holds afterwards.
    std::vector<std::string> After;
};

// Replaces only the first "%s". For the empty-name case the target is empty, so the message shows
// two adjacent quotes.
std::string Expand(std::string Text, const std::string& Target)
{
    std::size_t at = Text.find("%s");
    if (at != std::string::npos)
        Text.replace(at, 2, Target);
    return Text;
}

} // namespace

TEST(FileSystem, WriteFileAtomicReplacesOnlyRegularFilesInOneStep)
{
    const TAtomicCase cases[] = {
        {"new file follows the umask",
            [](const std::string& D) { return D + "/LV.P83"; }, "",
            [](const std::string& D) {
                EXPECT_EQ(Read(D + "/LV.P83"), "neu");
                // The umask can only be read by setting it, so it is set to 0 and restored at
                // once; under umask 022 the new file must be 0644.
                mode_t mask = ::umask(0);
                ::umask(mask);
                EXPECT_EQ(ModeOf(D + "/LV.P83"), 0666 & ~mask);
            },
            {"LV.P83"}},
        {"0600 file keeps its permissions",
            [](const std::string& D) {
                Put(D + "/Angebot.X84", "alt");
                ::chmod((D + "/Angebot.X84").c_str(), 0600);
                return D + "/Angebot.X84";
            },
            "",
            [](const std::string& D) {
                EXPECT_EQ(Read(D + "/Angebot.X84"), "neu");
                EXPECT_EQ(ModeOf(D + "/Angebot.X84"), 0600u);
            },
            {"Angebot.X84"}},
        {"link planted at the old fixed temporary name is not followed",
            [](const std::string& D) {
                Put(D + "/opfer", "geheim");
                // A symlink to another file sits at the target name plus ".tmp". The write must
                // not go through it: "opfer" keeps "geheim" and the link stays in place.
                fs::create_symlink(D + "/opfer", D + "/LV.P83.tmp");
                Put(D + "/LV.P83", "alt");
                return D + "/LV.P83";
            },
            "",
            [](const std::string& D) {
                EXPECT_EQ(Read(D + "/opfer"), "geheim");
                EXPECT_TRUE(fs::is_symlink(D + "/LV.P83.tmp"));
                EXPECT_EQ(Read(D + "/LV.P83"), "neu");
            },
            {"LV.P83", "LV.P83.tmp", "opfer"}},
        {"target link is resolved and stays a link",
            [](const std::string& D) {
                fs::create_directory(D + "/echt");
                Put(D + "/echt/LV.P83", "alt");
                // The relative link resolves against its own folder. The write must land in
                // echt/LV.P83, leave the link's text unchanged and leave nothing else in echt.
                fs::create_symlink("echt/LV.P83", D + "/link.P83");
                return D + "/link.P83";
            },
            "",
            [](const std::string& D) {
                EXPECT_TRUE(fs::is_symlink(D + "/link.P83"));
                EXPECT_EQ(fs::read_symlink(D + "/link.P83"), "echt/LV.P83");
                EXPECT_EQ(Read(D + "/echt/LV.P83"), "neu");
                EXPECT_EQ(Names(D + "/echt"), std::vector<std::string> {"LV.P83"});
            },
            {"echt", "link.P83"}},
        {"dangling link creates the file it names",
            [](const std::string& D) {
                // The link names a file that does not exist yet; the write creates neu.P83 and
                // keeps link.P83 a link.
                fs::create_symlink("neu.P83", D + "/link.P83");
                return D + "/link.P83";
            },
            "",
            [](const std::string& D) {
                EXPECT_TRUE(fs::is_symlink(D + "/link.P83"));
                EXPECT_EQ(Read(D + "/neu.P83"), "neu");
            },
            {"link.P83", "neu.P83"}},
        {"fifo is refused",
            [](const std::string& D) {
                // A FIFO is refused and left as it was; the message uses the path as passed in.
                EXPECT_EQ(::mkfifo((D + "/pipe").c_str(), 0644), 0);
                return D + "/pipe";
            },
            "Die Datei \"%s\" kann nicht ersetzt werden: Der Name bezeichnet ein Gerät, eine Pipe oder einen Socket, "
            "keine Datei.",
            [](const std::string& D) { EXPECT_TRUE(fs::is_fifo(D + "/pipe")); },
            {"pipe"}},
        {"link to a fifo is refused",
            [](const std::string& D) {
                EXPECT_EQ(::mkfifo((D + "/pipe").c_str(), 0644), 0);
                // The link "null" resolves to the FIFO and is refused with the same message, so
                // the target is resolved before its type is checked.
                fs::create_symlink("pipe", D + "/null");
                return D + "/null";
            },
            "Die Datei \"%s\" kann nicht ersetzt werden: Der Name bezeichnet ein Gerät, eine Pipe oder einen Socket, "
            "keine Datei.",
            [](const std::string& D) { EXPECT_TRUE(fs::is_fifo(D + "/pipe")); },
            {"null", "pipe"}},
        {"folder is refused",
            [](const std::string& D) {
                // A non-empty folder is refused, and its content stays.
                fs::create_directories(D + "/Ordner.X83/inhalt");
                return D + "/Ordner.X83";
            },
            "Die Datei \"%s\" kann nicht ersetzt werden: Ist ein Verzeichnis.",
            [](const std::string& D) { EXPECT_TRUE(fs::is_directory(D + "/Ordner.X83/inhalt")); },
            {"Ordner.X83"}},
        {"read-only file is kept",
            [](const std::string& D) {
                // The folder is writable, yet the 0444 target is not replaced: the error speaks of
                // deleting, and the old text "alt" remains.
                Put(D + "/LV.P84", "alt");
                ::chmod((D + "/LV.P84").c_str(), 0444);
                return D + "/LV.P84";
            },
            "Die Datei \"%s\" kann nicht gelöscht werden: Keine Berechtigung.",
            [](const std::string& D) { EXPECT_EQ(Read(D + "/LV.P84"), "alt"); },
            {"LV.P84"}},
        {"missing folder",
            [](const std::string& D) { return D + "/fehlt/LV.X83"; },
            "Die Datei \"%s\" kann nicht erstellt werden: Datei oder Verzeichnis nicht gefunden.",
            nullptr,
            {}},
        {"empty name",
            [](const std::string&) { return std::string(); },
            "Die Datei \"%s\" kann nicht erstellt werden: Datei oder Verzeichnis nicht gefunden.",
            nullptr,
            {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh folder, so After sees only that case's leftovers.
        const std::string dir = MakeTempDir();
        const std::string target = c.Prepare(dir);
        try {
            WriteFileAtomic(target, "neu");
            // Reached only when no exception was thrown, which is right only for rows whose Error
            // is empty.
            EXPECT_EQ(c.Error, "") << "no error";
        } catch (const EGaebError& e) {
            // A row with an empty Error that throws fails here, because Expand of "" stays "".
            EXPECT_EQ(std::string(e.what()), Expand(c.Error, target));
        }
        if (c.Check)
            c.Check(dir);
        EXPECT_EQ(Names(dir), c.After);
        fs::remove_all(dir);
    }
}

TEST(FileSystem, WriteFileAtomicLeavesNothingInAFolderItCannotWrite)
{
    // Root ignores folder permissions, so the write would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    const std::string dir = MakeTempDir();
    Put(dir + "/LV.P83", "alt");
    // With only read and execute rights, no new entry can be made in the folder; the error reports
    // creation, not replacement.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    try {
        WriteFileAtomic(dir + "/LV.P83", "neu");
        ADD_FAILURE() << "no error";
    } catch (const EGaebError& e) {
        EXPECT_EQ(std::string(e.what()), "Die Datei \"" + dir + "/LV.P83\" kann nicht erstellt werden: Keine Berechtigung.");
    }
    // Write permission is restored so that remove_all can delete the folder's entries.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(Names(dir), std::vector<std::string> {"LV.P83"});
    EXPECT_EQ(Read(dir + "/LV.P83"), "alt");
    fs::remove_all(dir);
}
