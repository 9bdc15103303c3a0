/*
 * Helpers shared by the tests. They convert between UTF-8 and UTF-16 for assertions and build
 * paths below the fixture and shared folders fixed at build time. They also read whole files,
 * create fresh temporary folders, find files by extension in sorted order, and join the inflated
 * content of PDF streams. A global object switches the process locale before any test runs when
 * the environment names one.
 */
#include "support/TestSupport.h"

#include "read/GaebCodepage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// BRISOLT_TEST_LOCALE runs the whole program under that global locale, so a
// number written with the locale's decimal comma shows up as a failure.
struct TLocaleFromEnvironment {
    // Runs during static initialization, so before main and every test. An unknown name makes the
    // std::locale constructor throw, and the catch falls back to the C library's setlocale, which
    // leaves the locale unchanged if it rejects the name too.
    TLocaleFromEnvironment()
    {
        if (const char* name = std::getenv("BRISOLT_TEST_LOCALE")) {
            try {
                std::locale::global(std::locale(name));
            } catch (const std::exception&) {
                std::setlocale(LC_ALL, name);
            }
        }
    }
} gLocaleFromEnvironment;

} // namespace

std::u16string U(std::string_view Utf8)
{
    return Utf8ToU16(Utf8);
}

std::string S8(std::u16string_view Text)
{
    return U16ToUtf8(Text);
}

std::string FixturePath(const std::string& Relative)
{
    return std::string(BRISOLT_FIXTURES_DIR) + "/" + Relative;
}

std::string SharedPath(const std::string& Relative)
{
    return std::string(BRISOLT_SHARED_DIR) + "/" + Relative;
}

bool SharedAvailable(const std::string& Relative)
{
    std::error_code ec;
    // The error_code overload reports an unreadable path as absent instead of throwing.
    return fs::exists(SharedPath(Relative), ec);
}

std::string ReadTextFile(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string MakeTempDir()
{
    // mkdtemp replaces the six X characters in place and creates the folder, so each call gives a
    // new, empty path.
    std::string tmpl = (fs::temp_directory_path() / "brisolt-test-XXXXXX").string();
    char* dir = ::mkdtemp(tmpl.data());
    if (!dir)
        throw std::runtime_error("mkdtemp failed");
    return dir;
}

std::vector<std::string> FilesWithExtensions(const std::string& Dir, const std::vector<std::string>& Exts)
{
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::exists(Dir, ec))
        return files;
    // With an error_code the iterator does not throw, and a Dir that cannot be opened leaves the
    // loop empty.
    for (const auto& e : fs::recursive_directory_iterator(Dir, ec)) {
        if (!e.is_regular_file())
            continue;
        std::string ext = e.path().extension().string();
        if (!ext.empty())
            ext.erase(0, 1);
        // "a.X83" gives "x83". A name without extension gives an empty string and matches only if
        // Exts holds one.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (std::find(Exts.begin(), Exts.end(), ext) != Exts.end())
            files.push_back(e.path().string());
    }
    // Sorted so the tests see the same order on every file system.
    std::sort(files.begin(), files.end());
    return files;
}

std::string InflatedPdfStreams(const std::string& Pdf)
{
    std::string out;
    for (std::size_t at = Pdf.find("stream\n"); at != std::string::npos; at = Pdf.find("stream\n", at)) {
        // 7 is the length of "stream\n"; the data runs up to the line break before "endstream".
        const std::size_t begin = at + 7;
        const std::size_t end = Pdf.find("\nendstream", begin);
        if (end == std::string::npos)
            break;
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            break;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Pdf.data() + begin));
        z.avail_in = static_cast<uInt>(end - begin);
        char buffer[4096];
        int rc = Z_OK;
        // The loop runs while inflate returns Z_OK, and Z_STREAM_END or an error ends it after
        // that round's output is appended. A stream that is not zlib data therefore adds at most
        // what inflated before the error.
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        }
        inflateEnd(&z);
        at = end + 10; // past "endstream", whose "stream" opens nothing
    }
    return out;
}
