/*
 * Reads and writes the TAppSettings fields as one INI file. Load reads each known key of the
 * sections Bieter, Angebot, Allgemein, Pruefung, Zuletzt and Fenster into a field. Save first
 * reads the file already on disk, writes the fields over it and stores the result with
 * WriteFileAtomic. Numbers go through from_chars and to_chars, which ignore the locale. Window
 * sizes and column widths that are not positive integers read back as 0 or as an empty list.
 * Settings() builds a single instance on first use and loads it.
 */
#include "app/AppSettings.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebCodepage.h"
#include "read/IniFile.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>
#endif

namespace {

constexpr std::u16string_view kBieter = u"Bieter";
constexpr std::u16string_view kAngebot = u"Angebot";
constexpr std::u16string_view kAllgemein = u"Allgemein";
constexpr std::u16string_view kZuletzt = u"Zuletzt";
constexpr std::u16string_view kFenster = u"Fenster";
constexpr std::u16string_view kPruefung = u"Pruefung";

// Keys are numbered from 1: index 0 gives "Datei1" and index 7, the last of MaxRecentFiles, gives
// "Datei8".
std::u16string RecentKey(std::size_t I)
{
    return u"Datei" + Utf8ToU16(std::to_string(I + 1));
}

// Gives 0 for a missing key, for leading spaces or trailing characters ("12px"), for a number too
// large for int, and for zero or below. So 0 is the one value Load's fields take for "not set".
int ReadInt(const TIniFile& Ini, std::u16string_view Section, std::u16string_view Key)
{
    const std::string text = U16ToUtf8(Ini.Read(Section, Key));
    int v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && ptr == text.data() + text.size() && v > 0 ? v : 0;
}

// Joins with commas and no spaces, the form ParseIntList reads back: {96, 520} gives "96,520", and
// an empty list gives an empty text.
std::u16string IntList(const std::vector<int>& Values)
{
    std::string out;
    for (int v : Values)
        out += (out.empty() ? "" : ",") + std::to_string(v);
    return Utf8ToU16(out);
}

// "96,520,100": positive numbers only; anything else gives an empty list.
std::vector<int> ParseIntList(const std::u16string& Text)
{
    std::vector<int> out;
    const std::string s = U16ToUtf8(Text);
    std::size_t at = 0;
    // Each pass reads up to the next comma and then steps past it. A trailing comma as in "96,"
    // ends the loop with {96}. An empty field as in "96,,5" or ",5" fails from_chars and empties
    // the whole result.
    while (at < s.size()) {
        std::size_t end = s.find(',', at);
        if (end == std::string::npos)
            end = s.size();
        int v = 0;
        const auto [ptr, ec] = std::from_chars(s.data() + at, s.data() + end, v);
        if (ec != std::errc() || ptr != s.data() + end || v <= 0)
            return {};
        out.push_back(v);
        at = end + 1;
    }
    return out;
}

// The folder that holds per-user settings of programs.
std::filesystem::path UserConfigRoot()
{
#ifdef _WIN32
    // path is freed on both outcomes. On failure root stays empty, so AppDataDir gives a folder
    // relative to the working directory.
    PWSTR path = nullptr;
    std::filesystem::path root;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        root = path;
    CoTaskMemFree(path);
    return root;
#else
    // Only an absolute XDG_CONFIG_HOME (starting with '/') is used. An empty or relative one falls
    // through to $HOME/.config, and without HOME the temporary directory is used.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config";
    return std::filesystem::temp_directory_path();
#endif
}

// Shortest general form with "." and up to 15 significant digits: 19, 7.5.
std::u16string RateText(double V)
{
    // 64 bytes hold any double in general form at 15 digits. Trailing zeros are dropped, so 19
    // gives "19" and not "19.0000", and the decimal point is always "." whatever the locale.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::general, 15);
    // to_chars writes only ASCII, so widening each char to char16_t gives the same text.
    return std::u16string(buf, res.ptr);
}

} // namespace

// Calls AppDataDir, so constructing an instance already creates the settings folder on disk.
TAppSettings::TAppSettings() : FFileName((std::filesystem::path(AppDataDir()) / "BrisoltEditor.ini").string()) {}

TAppSettings::TAppSettings(std::string FileName) : FFileName(std::move(FileName)) {}

std::string TAppSettings::AppDataDir()
{
    const std::filesystem::path dir = UserConfigRoot() / "Brisolt Editor";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec); // a folder that cannot be made shows on the first save
    return dir.string();
}

void TAppSettings::Load()
{
    // A missing file is not an error: every field keeps its in-class default, for example UStSatz
    // 19.
    if (!FileExists(FFileName))
        return;
    const TIniFile ini(ReadWholeFile(FFileName));
    BieterName1 = ini.Read(kBieter, u"Name1");
    BieterName2 = ini.Read(kBieter, u"Name2");
    BieterStrasse = ini.Read(kBieter, u"Strasse");
    BieterPLZ = ini.Read(kBieter, u"PLZ");
    BieterOrt = ini.Read(kBieter, u"Ort");
    double rate = 0;
    // A rate that ParseInvariantNumber does not accept falls back to 19, the same as a missing
    // key, and never to 0.
    UStSatz = ParseInvariantNumber(ini.Read(kAngebot, u"UStSatz", u"19"), rate) ? rate : 19;
    LastDir = U16ToUtf8(ini.Read(kAllgemein, u"LetzterOrdner"));
    XsdDir = U16ToUtf8(ini.Read(kPruefung, u"XsdOrdner"));
    // The list is rebuilt from Datei1 to Datei8 in key order. Empty keys are skipped, so a blank
    // Datei2 moves Datei3 up to index 1.
    RecentFiles.clear();
    for (std::size_t i = 0; i < MaxRecentFiles; ++i)
        if (const std::u16string f = ini.Read(kZuletzt, RecentKey(i)); !f.empty())
            RecentFiles.push_back(U16ToUtf8(f));
    WindowWidth = ReadInt(ini, kFenster, u"Breite");
    WindowHeight = ReadInt(ini, kFenster, u"Hoehe");
    DetailHeight = ReadInt(ini, kFenster, u"Detailhoehe");
    ColumnWidths = ParseIntList(ini.Read(kFenster, u"Spalten"));
}

void TAppSettings::AddRecentFile(const std::string& Path)
{
    // Removing Path first keeps each path at most once: adding a path that is already third moves
    // it to the front. With a ninth distinct path the oldest one is cut off. Paths compare as
    // exact strings, so a different spelling of the same file counts as a new entry.
    std::erase(RecentFiles, Path);
    RecentFiles.insert(RecentFiles.begin(), Path);
    if (RecentFiles.size() > MaxRecentFiles)
        RecentFiles.resize(MaxRecentFiles);
}

void TAppSettings::Save()
{
    TIniFile ini;
    // Starting from the file on disk rather than from an empty INI keeps the sections and keys
    // this class never writes.
    if (FileExists(FFileName))
        ini = TIniFile(ReadWholeFile(FFileName));
    ini.Write(kBieter, u"Name1", BieterName1);
    ini.Write(kBieter, u"Name2", BieterName2);
    ini.Write(kBieter, u"Strasse", BieterStrasse);
    ini.Write(kBieter, u"PLZ", BieterPLZ);
    ini.Write(kBieter, u"Ort", BieterOrt);
    ini.Write(kAngebot, u"UStSatz", RateText(UStSatz));
    ini.Write(kAllgemein, u"LetzterOrdner", Utf8ToU16(LastDir));
    // XsdOrdner is written only when it is set or already present. A file without it gains no
    // empty key, while a folder the user cleared overwrites the old value.
    if (!XsdDir.empty() || ini.HasKey(kPruefung, u"XsdOrdner"))
        ini.Write(kPruefung, u"XsdOrdner", Utf8ToU16(XsdDir));
    // A slot past the list is blanked only if the file already has it. With 3 files left, Datei4
    // to Datei8 are written empty, so Load, which skips empty keys, cannot bring old paths back.
    for (std::size_t i = 0; i < MaxRecentFiles; ++i)
        if (i < RecentFiles.size() || ini.HasKey(kZuletzt, RecentKey(i)))
            ini.Write(kZuletzt, RecentKey(i), i < RecentFiles.size() ? Utf8ToU16(RecentFiles[i]) : std::u16string());
    // Width and height are written only as a pair and only when both are positive. Otherwise the
    // values stored earlier stay untouched.
    if (WindowWidth > 0 && WindowHeight > 0) {
        ini.Write(kFenster, u"Breite", Utf8ToU16(std::to_string(WindowWidth)));
        ini.Write(kFenster, u"Hoehe", Utf8ToU16(std::to_string(WindowHeight)));
    }
    if (DetailHeight > 0)
        ini.Write(kFenster, u"Detailhoehe", Utf8ToU16(std::to_string(DetailHeight)));
    if (!ColumnWidths.empty())
        ini.Write(kFenster, u"Spalten", IntList(ColumnWidths));
    WriteFileAtomic(FFileName, ini.Text());
}

TAppSettings& Settings()
{
    // The lambda runs on the first call only. An EGaebError from Load is swallowed here and leaves
    // the defaults. Any other exception leaves the static uninitialised, so the next call tries
    // again.
    static const std::unique_ptr<TAppSettings> instance = [] {
        auto s = std::make_unique<TAppSettings>();
        try {
            s->Load();
        } catch (const EGaebError&) {
            // An unreadable settings file leaves the defaults; the next save shows its error.
        }
        return s;
    }();
    return *instance;
}
