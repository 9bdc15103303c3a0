/*
 * Keeps INI text as a list of lines, each tagged with the index of the section header above it, so
 * lookups and edits work on the lines as written and Text gives every untouched line back
 * unchanged. The constructor splits the text and records section names in file order. FindSection
 * and FindKey match names ignoring ASCII case, and HasKey, Read and Write go through both. Write
 * either rewrites one line, appends a header with its entry, or inserts an entry after the
 * section's last non-blank line. In every case FLines and FLineSection keep the same length.
 */
#include "read/IniFile.h"

#include "model/GaebModel.h"
#include "read/GaebCodepage.h"
#include "read/P2Node.h"

namespace {

// The name of a "[Section]" line, or false when the line is none.
bool SectionName(std::u16string_view Line, std::u16string_view& Name)
{
    std::u16string_view t = TrimView(Line);
    if (t.empty() || t.front() != u'[')
        return false;
    // The first character is '[', so a found ']' is at index 1 or later and close - 1 cannot wrap.
    // "[]" gives an empty name, and text after ']' is ignored, so "[Bieter] x" names the section
    // "Bieter".
    const std::size_t close = t.find(u']');
    if (close == std::u16string_view::npos)
        return false;
    Name = TrimView(t.substr(1, close - 1));
    return true;
}

// The key of a "Key=Value" line, or false for comments and other lines.
bool KeyOf(std::u16string_view Line, std::u16string_view& Key, std::u16string_view& Value)
{
    std::u16string_view t = TrimView(Line);
    if (t.empty() || t.front() == u';' || t.front() == u'#')
        return false;
    // The first '=' splits the line, so "A=b=c" has the key "A" and the value "b=c", and "=x" has
    // an empty key.
    const std::size_t eq = t.find(u'=');
    if (eq == std::u16string_view::npos)
        return false;
    Key = TrimView(t.substr(0, eq));
    Value = TrimView(t.substr(eq + 1));
    return true;
}

} // namespace

TIniFile::TIniFile(std::string_view Utf8)
{
    // The mark is dropped before conversion so it cannot become part of the first line and hide a
    // section header there.
    if (Utf8.starts_with("\xEF\xBB\xBF"))
        Utf8.remove_prefix(3);
    const std::u16string all = Utf8ToU16(Utf8);
    int section = -1;
    std::size_t pos = 0;
    while (pos < all.size()) {
        // A CR LF pair counts as one break and a lone CR or LF as one each. "a\r\nb\n" gives the
        // lines "a" and "b", and no empty line follows a final break.
        std::size_t end = all.find_first_of(u"\r\n", pos);
        if (end == std::u16string::npos)
            end = all.size();
        std::u16string_view line = std::u16string_view(all).substr(pos, end - pos);
        std::u16string_view name;
        // The header line takes the new section's index, so it counts as a line of its own
        // section.
        if (SectionName(line, name)) {
            FSections.emplace_back(name);
            section = static_cast<int>(FSections.size()) - 1;
        }
        // Lines are kept untrimmed, exactly as written, so Text reproduces them.
        FLines.emplace_back(line);
        FLineSection.push_back(section);
        pos = end + 1;
        if (end < all.size() && all[end] == u'\r' && pos < all.size() && all[pos] == u'\n')
            ++pos;
    }
}

int TIniFile::FindSection(std::u16string_view Section) const
{
    for (std::size_t i = 0; i < FSections.size(); ++i)
        if (SameTextAscii(FSections[i], Section))
            return static_cast<int>(i);
    return -1;
}

int TIniFile::FindKey(int SectionIndex, std::u16string_view Key) const
{
    // The -1 from a missing section makes every key in it missing.
    if (SectionIndex < 0)
        return -1;
    // A section named twice counts as one: every line below either header belongs to it.
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        const int s = FLineSection[i];
        if (s < 0 || !SameTextAscii(FSections[s], FSections[SectionIndex]))
            continue;
        std::u16string_view k, v;
        if (KeyOf(FLines[i], k, v) && SameTextAscii(k, Key))
            return static_cast<int>(i);
    }
    return -1;
}

bool TIniFile::HasSection(std::u16string_view Section) const
{
    return FindSection(Section) >= 0;
}

bool TIniFile::HasKey(std::u16string_view Section, std::u16string_view Key) const
{
    return FindKey(FindSection(Section), Key) >= 0;
}

std::u16string TIniFile::Read(std::u16string_view Section, std::u16string_view Key, std::u16string_view Default) const
{
    const int line = FindKey(FindSection(Section), Key);
    if (line < 0)
        return std::u16string(Default);
    std::u16string_view k, v;
    // The line was found through KeyOf, so it parses again here, and the value comes back trimmed.
    KeyOf(FLines[line], k, v);
    return std::u16string(v);
}

void TIniFile::Write(std::u16string_view Section, std::u16string_view Key, std::u16string_view Value)
{
    std::u16string entry = std::u16string(Key) + u'=' + std::u16string(Value);
    int section = FindSection(Section);
    const int line = FindKey(section, Key);
    // An existing key keeps its place. Only its line is rewritten, as plain Key=Value without the
    // spacing it had.
    if (line >= 0) {
        FLines[line] = std::move(entry);
        return;
    }
    // A missing section goes to the end of the file as a header line and the entry, with no blank
    // line before it.
    if (section < 0) {
        FSections.emplace_back(Section);
        section = static_cast<int>(FSections.size()) - 1;
        FLines.push_back(u'[' + std::u16string(Section) + u']');
        FLineSection.push_back(section);
        FLines.push_back(std::move(entry));
        FLineSection.push_back(section);
        return;
    }
    // After the section's last entry, so blank lines before the next header stay there.
    std::size_t at = 0;
    // The header is non-blank and tagged with the section, so at lands at least one line past it.
    // Only lines under the first header of that name count here, not those under a later duplicate
    // header.
    for (std::size_t i = 0; i < FLines.size(); ++i)
        if (FLineSection[i] == section && !TrimView(FLines[i]).empty())
            at = i + 1;
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    FLineSection.insert(FLineSection.begin() + static_cast<std::ptrdiff_t>(at), section);
}

std::string TIniFile::Text() const
{
#ifdef _WIN32
    // Every line ends with the break, the last one too.
    constexpr std::string_view kLineEnd = "\r\n";
#else
    constexpr std::string_view kLineEnd = "\n";
#endif
    std::string out;
    for (const auto& line : FLines) {
        out += U16ToUtf8(line);
        out += kLineEnd;
    }
    return out;
}
