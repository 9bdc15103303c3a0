#include "write/PriceCsv.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "read/GaebCodepage.h"
#include "read/P2Node.h"
#include "write/GaebEncode.h"

#include <map>
#include <string_view>
#include <vector>

namespace {

struct TCsvRecord {
    int Line = 0; // line of the file where the record starts, 1-based
    std::vector<std::string> Fields;
};

// Splits CSV text into records; quoted fields may hold the separator, line
// breaks and doubled quotes.
std::vector<TCsvRecord> ParseCsv(std::string_view Text, char Sep)
{
    std::vector<TCsvRecord> records;
    TCsvRecord rec;
    std::string field;
    int line = 1;
    rec.Line = 1;
    bool quoted = false, anyInRecord = false;
    auto endField = [&] {
        rec.Fields.push_back(std::move(field));
        field.clear();
    };
    auto endRecord = [&] {
        if (anyInRecord || !field.empty() || !rec.Fields.empty()) {
            endField();
            records.push_back(std::move(rec));
        }
        rec = TCsvRecord();
        rec.Line = line;
        anyInRecord = false;
    };
    for (std::size_t i = 0; i < Text.size(); ++i) {
        char c = Text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < Text.size() && Text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            anyInRecord = true;
        } else if (c == Sep) {
            endField();
            anyInRecord = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
            ++line;
            endRecord();
        } else {
            field += c;
        }
    }
    endRecord();
    return records;
}

void CollectPositions(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<TGaebItem*>& Out)
{
    for (const auto& item : Items) {
        if (item->Kind == gkPosition)
            Out.push_back(item.get());
        CollectPositions(item->Children, Out);
    }
}

[[noreturn]] void FailAt(int Line, const std::string& What)
{
    throw EGaebError("Preisliste, Zeile " + std::to_string(Line) + ": " + What);
}

std::string CsvField(const std::u16string& Value)
{
    std::string s = U16ToUtf8(Value);
    if (s.find_first_of(";\"\r\n") == std::string::npos && (s.empty() || (s.front() != ' ' && s.back() != ' ')))
        return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace

void ApplyPriceCsv(TGaebDoc& Doc, const std::string& CsvText)
{
    std::string_view text(CsvText);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    const char sep = firstLine.find(';') != std::string_view::npos ? ';' : ',';
    std::vector<TCsvRecord> records = ParseCsv(text, sep);
    if (records.empty())
        FailAt(1, "Die Kopfzeile mit den Spalten OZ und EP fehlt.");

    int colOZ = -1, colEP = -1;
    const TCsvRecord& header = records.front();
    for (std::size_t i = 0; i < header.Fields.size(); ++i) {
        std::u16string name = Trim(Utf8ToU16(header.Fields[i]));
        if (colOZ < 0 && SameTextAscii(name, u"OZ"))
            colOZ = static_cast<int>(i);
        else if (colEP < 0 && SameTextAscii(name, u"EP"))
            colEP = static_cast<int>(i);
    }
    if (colOZ < 0 || colEP < 0)
        FailAt(header.Line, "Die Kopfzeile nennt die Spalten OZ und EP nicht.");

    std::vector<TGaebItem*> positions;
    CollectPositions(Doc.Items, positions);
    std::map<std::u16string, std::vector<TGaebItem*>> byOZ;
    for (TGaebItem* p : positions)
        byOZ[Trim(p->OZ)].push_back(p);

    // Check every row first, so that a faulty file changes nothing.
    struct TChange {
        std::vector<TGaebItem*> Items;
        double EP;
    };
    std::vector<TChange> changes;
    std::map<std::u16string, int> seen;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const TCsvRecord& rec = records[r];
        auto field = [&](int col) {
            return static_cast<std::size_t>(col) < rec.Fields.size() ? Trim(Utf8ToU16(rec.Fields[col])) : std::u16string();
        };
        std::u16string oz = field(colOZ);
        std::u16string ep = field(colEP);
        if (oz.empty() && ep.empty())
            continue;
        auto found = byOZ.find(oz);
        if (found == byOZ.end())
            FailAt(rec.Line, "Die OZ \"" + U16ToUtf8(oz) + "\" gibt es im LV nicht.");
        auto [it, fresh] = seen.emplace(oz, rec.Line);
        if (!fresh)
            FailAt(rec.Line, "Die OZ \"" + U16ToUtf8(oz) + "\" steht schon in Zeile " + std::to_string(it->second) + ".");
        if (ep.empty())
            continue;
        double value = 0;
        if (!ParseGaebNumber(ep, value))
            FailAt(rec.Line, "Der Preis \"" + U16ToUtf8(ep) + "\" ist keine Zahl.");
        if (value < 0)
            FailAt(rec.Line, "Der Preis \"" + U16ToUtf8(ep) + "\" ist negativ.");
        changes.push_back({found->second, value});
    }
    for (const TChange& c : changes) {
        for (TGaebItem* item : c.Items) {
            item->EP = c.EP;
            item->HasEP = true;
            item->HasGP = false;
        }
    }
}

void LoadPriceCsvFile(TGaebDoc& Doc, const std::string& FileName)
{
    TBytes bytes = ReadWholeFile(FileName);
    try {
        ApplyPriceCsv(Doc, bytes);
    } catch (const EGaebError& e) {
        throw EGaebError("Die Datei \"" + FileName + "\" enthält einen Fehler: " + e.what());
    }
}

std::string PriceCsvTemplate(const TGaebDoc& Doc)
{
    std::vector<TGaebItem*> positions;
    CollectPositions(Doc.Items, positions);
    std::string out = "\xEF\xBB\xBFOZ;Kurztext;Menge;ME;EP\r\n";
    for (const TGaebItem* p : positions) {
        out += CsvField(p->OZ);
        out += ';';
        out += CsvField(p->Kurztext);
        out += ';';
        if (p->HasMenge)
            out += U16ToUtf8(FormatGrouped(p->Menge, 3));
        out += ';';
        out += CsvField(p->ME);
        out += ';';
        if (p->HasEP)
            out += U16ToUtf8(FormatGrouped(p->EP, PriceDecimals(p->EP)));
        out += "\r\n";
    }
    return out;
}

void WritePriceCsvTemplate(const TGaebDoc& Doc, const std::string& FileName)
{
    WriteFileAtomic(FileName, PriceCsvTemplate(Doc));
}
