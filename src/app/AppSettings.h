#pragma once

// The program's own state between runs: the bidder's company details, the VAT
// rate and the folder of the last opened file, kept in one INI file
// ("BrisoltEditor.ini", UTF-8) in the user's settings folder. Sections and keys
// the program does not know stay in the file when it is written.

#include <string>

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

private:
    std::string FFileName;
};

// The one settings object of the program, created and loaded on first use.
TAppSettings& Settings();
