#pragma once

// The program's own state between runs: the bidder's company details, the VAT
// rate, the folder last used, the files last opened and the window's size,
// kept in one INI file
// ("BrisoltEditor.ini", UTF-8) in the user's settings folder. Sections and keys
// the program does not know stay in the file when it is written.

#include <string>
#include <vector>

class TAppSettings {
public:
    // The settings file in AppDataDir(); reads nothing.
    TAppSettings();
    // A settings file at FileName (tests, other folders); reads nothing.
    explicit TAppSettings(std::string FileName);

    // The settings folder ("Brisolt Editor" in the user's roaming application
    // data; on Linux $XDG_CONFIG_HOME or ~/.config), created when missing.
    static std::string AppDataDir();

    // Reads the file into the fields; a missing file leaves them as they are.
    void Load();
    // Writes every field through a temporary file, keeping unknown entries.
    // Raises EGaebError with the system's reason when the file cannot be written.
    void Save();

    const std::string& FileName() const { return FFileName; }

    std::u16string BieterName1;
    std::u16string BieterName2;
    std::u16string BieterStrasse;
    std::u16string BieterPLZ;
    std::u16string BieterOrt;
    double UStSatz = 19;
    std::string LastDir; // with a trailing path separator; UTF-8
    // The folder of the official GAEB DA XML schemas for checking bids
    // ([Pruefung] XsdOrdner); empty: bids are checked without the schema.
    std::string XsdDir;
    // "Zuletzt geöffnet": full paths (UTF-8), newest first.
    static constexpr std::size_t MaxRecentFiles = 8;
    std::vector<std::string> RecentFiles;
    // Puts Path first in RecentFiles (once), keeping at most MaxRecentFiles.
    void AddRecentFile(const std::string& Path);

    // The window as the user left it; 0 or empty: as the window lays itself out.
    int WindowWidth = 0;
    int WindowHeight = 0;
    int DetailHeight = 0;            // height of the detail pane below the splitter
    std::vector<int> ColumnWidths;   // the table's six columns

private:
    std::string FFileName;
};

// The one settings object of the program, created and loaded on first use.
TAppSettings& Settings();
