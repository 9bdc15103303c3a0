#pragma once

// INI text as the settings and bidder files use it: "[Section]" lines and
// "Key=Value" lines, UTF-8 with an optional byte order mark. Section and key
// names match without regard to ASCII case. Setting a value keeps every other
// line as it stood, so entries another version wrote survive a save.

#include <string>
#include <string_view>
#include <vector>

class TIniFile {
public:
    TIniFile() = default;
    // Parses UTF-8 text; a leading byte order mark is skipped.
    explicit TIniFile(std::string_view Utf8);

    bool HasSection(std::u16string_view Section) const;
    bool HasKey(std::u16string_view Section, std::u16string_view Key) const;
    // The value with blanks around it trimmed, or Default when the key is missing.
    std::u16string Read(std::u16string_view Section, std::u16string_view Key, std::u16string_view Default = {}) const;
    // Replaces the key's value, or adds the key at the end of its section, or
    // the section at the end of the file.
    void Write(std::u16string_view Section, std::u16string_view Key, std::u16string_view Value);
    // UTF-8 text without byte order mark, one line each, CR LF on Windows, LF elsewhere.
    std::string Text() const;

private:
    std::vector<std::u16string> FSections; // names as written
    std::vector<std::u16string> FLines;
    std::vector<int> FLineSection; // per line: index into FSections, -1 before the first section

    int FindSection(std::u16string_view Section) const;
    // Index of the key's line in FLines, -1 when missing.
    int FindKey(int SectionIndex, std::u16string_view Key) const;
};
