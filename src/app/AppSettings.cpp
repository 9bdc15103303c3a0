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

// The folder that holds per-user settings of programs.
std::filesystem::path UserConfigRoot()
{
#ifdef _WIN32
    PWSTR path = nullptr;
    std::filesystem::path root;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        root = path;
    CoTaskMemFree(path);
    return root;
#else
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
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::general, 15);
    return std::u16string(buf, res.ptr);
}

} // namespace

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
    if (!FileExists(FFileName))
        return;
    const TIniFile ini(ReadWholeFile(FFileName));
    BieterName1 = ini.Read(kBieter, u"Name1");
    BieterName2 = ini.Read(kBieter, u"Name2");
    BieterStrasse = ini.Read(kBieter, u"Strasse");
    BieterPLZ = ini.Read(kBieter, u"PLZ");
    BieterOrt = ini.Read(kBieter, u"Ort");
    double rate = 0;
    UStSatz = ParseInvariantNumber(ini.Read(kAngebot, u"UStSatz", u"19"), rate) ? rate : 19;
    LastDir = U16ToUtf8(ini.Read(kAllgemein, u"LetzterOrdner"));
}

void TAppSettings::Save()
{
    TIniFile ini;
    if (FileExists(FFileName))
        ini = TIniFile(ReadWholeFile(FFileName));
    ini.Write(kBieter, u"Name1", BieterName1);
    ini.Write(kBieter, u"Name2", BieterName2);
    ini.Write(kBieter, u"Strasse", BieterStrasse);
    ini.Write(kBieter, u"PLZ", BieterPLZ);
    ini.Write(kBieter, u"Ort", BieterOrt);
    ini.Write(kAngebot, u"UStSatz", RateText(UStSatz));
    ini.Write(kAllgemein, u"LetzterOrdner", Utf8ToU16(LastDir));
    WriteFileAtomic(FFileName, ini.Text());
}

TAppSettings& Settings()
{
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
