#include "write/PriceCsv.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "model/UserNumber.h"
#include "read/GaebCodepage.h"
#include "read/P2Node.h"
#include "write/GaebEncode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

// GAEB DA XML holds a unit price in 13 digits with 3 decimals and a total in
// 13 digits with 2; GAEB 2000 takes no more.
constexpr double kMaxTotal = 1e11;
// A faulty table is reported in full up to this many lines.
constexpr std::size_t kMaxFaultLines = 50;
// Cell texts in messages are cut here, so that one line stays readable.
constexpr std::size_t kMaxCellInMessage = 40;

struct TFault {
    int Line = 0;
    int Col = 0; // 1-based; 0: the line as a whole
    std::string Message;
};

bool IsDigit(char16_t C)
{
    return C >= u'0' && C <= u'9';
}

// The cell text in quotes, cut with an ellipsis and its line breaks shown as blanks.
std::string Quoted(std::u16string_view S)
{
    std::u16string t(S.substr(0, kMaxCellInMessage));
    for (char16_t& c : t)
        if (c < u' ' || c == 0x7F)
            c = u' ';
    if (S.size() > kMaxCellInMessage)
        t += u'\u2026';
    return "\"" + U16ToUtf8(t) + "\"";
}

// Characters up to U+0020 and the no-break space, as a spreadsheet pads cells.
std::u16string_view TrimCell(std::u16string_view S)
{
    while (!S.empty() && (S.front() <= u' ' || S.front() == u'\u00A0'))
        S.remove_prefix(1);
    while (!S.empty() && (S.back() <= u' ' || S.back() == u'\u00A0'))
        S.remove_suffix(1);
    return S;
}

bool IsFormulaStart(char16_t C)
{
    return C == u'=' || C == u'+' || C == u'-' || C == u'@';
}

// A spreadsheet runs a cell as a formula when it starts with one of the
// formula characters, also behind blanks, or with TAB or CR.
bool LooksLikeFormula(std::u16string_view S)
{
    if (S.empty())
        return false;
    if (S.front() == u'\t' || S.front() == u'\r')
        return true;
    std::size_t i = 0;
    while (i < S.size() && (S[i] == u' ' || S[i] == u'\u00A0' || S[i] == u'\n'))
        ++i;
    return i < S.size() && IsFormulaStart(S[i]);
}

bool NeedsProtection(std::u16string_view S)
{
    // Texts that already start with "'" get one more, so the reader can tell
    // them from protected ones.
    std::size_t quotes = 0;
    while (quotes < S.size() && S[quotes] == u'\'')
        ++quotes;
    return LooksLikeFormula(S.substr(quotes));
}

std::string CsvField(std::u16string_view Value)
{
    std::u16string v = ProtectCellText(Value);
    // A quoted field ends on its own line: a line break inside a text becomes a blank.
    for (char16_t& c : v)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    std::string s = U16ToUtf8(v);
    if (s.find_first_of(";\"") == std::string::npos && (s.empty() || (s.front() != ' ' && s.back() != ' ')))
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

// One physical line split into fields. A quoted field must end on its line;
// a quote inside an unquoted field or text behind a closing quote is an error,
// as either shows a quote the writer did not mean.
bool SplitLine(std::string_view Line, char Sep, std::vector<std::string>& Fields, int& BadCol, std::string& Why)
{
    Fields.clear();
    std::size_t pos = 0;
    int col = 1;
    auto isBlank = [&](char c) { return c == ' ' || (c == '\t' && Sep != '\t'); };
    for (;;) {
        std::size_t j = pos;
        while (j < Line.size() && isBlank(Line[j]))
            ++j;
        std::string field;
        if (j < Line.size() && Line[j] == '"') {
            std::size_t k = j + 1;
            bool closed = false;
            while (k < Line.size()) {
                if (Line[k] == '"') {
                    if (k + 1 < Line.size() && Line[k + 1] == '"') {
                        field += '"';
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                field += Line[k++];
            }
            if (!closed) {
                BadCol = col;
                Why = "Das Anführungszeichen am Anfang des Feldes wird in dieser Zeile nicht geschlossen "
                      "(ein Feld in Anführungszeichen darf keinen Zeilenumbruch enthalten).";
                return false;
            }
            while (k < Line.size() && isBlank(Line[k]))
                ++k;
            if (k < Line.size() && Line[k] != Sep) {
                BadCol = col;
                Why = "Hinter dem schließenden Anführungszeichen steht noch Text; ein Anführungszeichen "
                      "im Text wird verdoppelt (\"\").";
                return false;
            }
            pos = k;
        } else {
            std::size_t end = Line.find(Sep, pos);
            if (end == std::string_view::npos)
                end = Line.size();
            field.assign(Line.substr(pos, end - pos));
            if (field.find('"') != std::string::npos) {
                BadCol = col;
                Why = "Anführungszeichen mitten im Feld: " + Quoted(Utf8ToU16(field)) +
                      "; ein Feld mit Anführungszeichen steht ganz in Anführungszeichen, die inneren verdoppelt (\"\").";
                return false;
            }
            pos = end;
        }
        Fields.push_back(std::move(field));
        if (pos >= Line.size())
            return true;
        ++pos; // the separator
        ++col;
    }
}

void CollectPositions(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<TGaebItem*>& Out)
{
    for (const auto& item : Items) {
        if (item->Kind == gkPosition)
            Out.push_back(item.get());
        CollectPositions(item->Children, Out);
    }
}

// The digits of an OZ without separators and leading zeros: what a spreadsheet
// keeps of "01.010" when it reads it as the number 1010.
std::u16string NumberForm(std::u16string_view OZ)
{
    std::u16string d;
    for (char16_t c : OZ) {
        if (IsDigit(c))
            d += c;
        else if (c != u'.' && c != u' ')
            return {};
    }
    std::size_t nz = d.find_first_not_of(u'0');
    return nz == std::u16string::npos ? std::u16string() : d.substr(nz);
}

std::string UnknownOZ(std::u16string_view OZ, const std::vector<TGaebItem*>& Positions)
{
    std::string msg = "Die OZ " + Quoted(OZ) + " gibt es im LV nicht.";
    bool numeric = !OZ.empty();
    for (char16_t c : OZ)
        numeric = numeric && (IsDigit(c) || c == u',' || c == u'.');
    if (!numeric)
        return msg;
    std::u16string meant;
    if (AllDigits(OZ)) {
        const std::u16string key = NumberForm(OZ);
        for (const TGaebItem* p : Positions) {
            if (!key.empty() && NumberForm(Trim(p->OZ)) == key) {
                meant = Trim(p->OZ);
                break;
            }
        }
    }
    msg += " Hat das Tabellenprogramm sie als Zahl gelesen";
    if (!meant.empty())
        msg += " (gemeint ist wohl " + Quoted(meant) + ")";
    msg += "? Dann die Spalte OZ beim Öffnen der CSV-Datei als Text einlesen lassen.";
    return msg;
}

std::string FormatFaults(std::vector<TFault> Faults, const std::vector<std::u16string>& Header)
{
    std::string out;
    const std::size_t shown = std::min(Faults.size(), kMaxFaultLines);
    for (std::size_t i = 0; i < shown; ++i) {
        const TFault& f = Faults[i];
        std::string line = "Zeile " + std::to_string(f.Line);
        if (f.Col > 0) {
            line += ", Spalte " + std::to_string(f.Col);
            const auto col = static_cast<std::size_t>(f.Col - 1);
            if (col < Header.size() && !Header[col].empty())
                line += " (" + U16ToUtf8(Header[col]) + ")";
        }
        out += "\n" + line + ": " + f.Message;
    }
    if (Faults.size() > shown)
        out += "\n\u2026 und " + std::to_string(Faults.size() - shown) + " weitere Fehler.";
    return out;
}

struct TChange {
    const std::vector<TGaebItem*>* Items;
    std::optional<double> EP; // none: remove the price
};

// The faults and changes of a whole table; Header gets the column names.
std::vector<TFault> ReadTable(
    TGaebDoc& Doc, std::string_view Text, std::vector<std::u16string>& Header, std::vector<TChange>& Changes,
    std::map<std::u16string, std::vector<TGaebItem*>>& ByOZ, std::vector<TGaebItem*>& Positions)
{
    std::vector<TFault> faults;
    if (Text.starts_with("\xEF\xBB\xBF"))
        Text.remove_prefix(3);

    // Physical lines with their numbers; CR LF, CR and LF end a line.
    struct TLine {
        int No;
        std::string_view Text;
    };
    std::vector<TLine> lines;
    int no = 1;
    std::size_t pos = 0;
    while (pos < Text.size()) {
        std::size_t end = Text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = Text.size();
        lines.push_back({no++, Text.substr(pos, end - pos)});
        pos = end;
        if (pos < Text.size() && Text[pos] == '\r' && pos + 1 < Text.size() && Text[pos + 1] == '\n')
            ++pos;
        ++pos;
    }
    auto blank = [](std::string_view L) { return L.find_first_not_of(" \t") == std::string_view::npos; };
    std::size_t first = 0;
    while (first < lines.size() && blank(lines[first].Text))
        ++first;
    if (first == lines.size()) {
        faults.push_back({1, 0, "Die Kopfzeile mit den Spalten OZ und EP fehlt."});
        return faults;
    }

    const std::string_view headLine = lines[first].Text;
    const char sep = headLine.find(';') != std::string_view::npos    ? ';'
                     : headLine.find('\t') != std::string_view::npos ? '\t'
                                                                       : ',';
    std::vector<std::string> fields;
    int badCol = 0;
    std::string why;
    if (!SplitLine(headLine, sep, fields, badCol, why)) {
        faults.push_back({lines[first].No, badCol, why});
        return faults;
    }
    int colOZ = -1, colEP = -1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Header.push_back(Trim(Utf8ToU16(fields[i])));
        if (colOZ < 0 && SameTextAscii(Header.back(), u"OZ"))
            colOZ = static_cast<int>(i);
        else if (colEP < 0 && SameTextAscii(Header.back(), u"EP"))
            colEP = static_cast<int>(i);
    }
    if (colOZ < 0 || colEP < 0) {
        faults.push_back({lines[first].No, 0, "Die Kopfzeile nennt die Spalten OZ und EP nicht."});
        return faults;
    }

    CollectPositions(Doc.Items, Positions);
    for (TGaebItem* p : Positions)
        ByOZ[Trim(p->OZ)].push_back(p);

    std::map<std::u16string, int> seen;
    for (std::size_t l = first + 1; l < lines.size(); ++l) {
        const TLine& line = lines[l];
        if (blank(line.Text))
            continue;
        if (!SplitLine(line.Text, sep, fields, badCol, why)) {
            faults.push_back({line.No, badCol, why});
            continue;
        }
        auto cell = [&](int Col) {
            return static_cast<std::size_t>(Col) < fields.size()
                       ? std::u16string(TrimCell(ProtectedCellText(TrimCell(Utf8ToU16(fields[Col])))))
                       : std::u16string();
        };
        const std::u16string oz = cell(colOZ);
        const std::u16string ep = cell(colEP);
        bool anyText = false;
        for (const std::string& f : fields)
            anyText = anyText || !TrimCell(Utf8ToU16(f)).empty();
        if (!anyText)
            continue;
        if (fields.size() > Header.size()) {
            const std::string sepName = sep == ';' ? "\";\"" : sep == ',' ? "\",\"" : "TAB";
            faults.push_back({line.No, static_cast<int>(Header.size()) + 1,
                "Die Zeile hat " + std::to_string(fields.size()) + " Felder, die Kopfzeile nur " +
                    std::to_string(Header.size()) + ". Steht ein " + sepName +
                    " ohne Anführungszeichen in einem Text oder Preis?"});
            continue;
        }
        if (oz.empty()) {
            if (!ep.empty())
                faults.push_back({line.No, colOZ + 1, "Die OZ fehlt."});
            continue;
        }
        auto found = ByOZ.find(oz);
        if (found == ByOZ.end()) {
            faults.push_back({line.No, colOZ + 1, UnknownOZ(oz, Positions)});
            continue;
        }
        auto [it, fresh] = seen.emplace(oz, line.No);
        if (!fresh) {
            faults.push_back({line.No, colOZ + 1,
                "Die OZ " + Quoted(oz) + " steht schon in Zeile " + std::to_string(it->second) + "."});
            continue;
        }
        if (static_cast<std::size_t>(colEP) >= fields.size()) {
            faults.push_back({line.No, colEP + 1,
                "Die Zeile endet vor der Spalte EP; für \"kein Preis\" bleibt das Feld leer, die Trennzeichen stehen trotzdem."});
            continue;
        }
        if (ep.empty()) {
            Changes.push_back({&found->second, std::nullopt});
            continue;
        }
        double value = 0;
        if (!ParseCsvPrice(ep, value, why)) {
            faults.push_back({line.No, colEP + 1, why});
            continue;
        }
        bool fits = true;
        for (const TGaebItem* item : found->second)
            fits = fits && !(item->HasMenge && std::abs(value * item->Menge) >= kMaxTotal);
        if (!fits) {
            faults.push_back({line.No, colEP + 1,
                "Der Preis " + Quoted(ep) + " mal der Menge ergibt einen Gesamtbetrag, den GAEB nicht fassen kann "
                "(höchstens 11 Stellen vor dem Komma)."});
            continue;
        }
        Changes.push_back({&found->second, value});
    }
    return faults;
}

} // namespace

bool ParseCsvPrice(std::u16string_view Text, double& Value, std::string& Why)
{
    Value = 0;
    return ParseStrictNumber(Text, unPrice, Value, Why);
}

std::u16string ProtectCellText(std::u16string_view Text)
{
    return NeedsProtection(Text) ? u'\'' + std::u16string(Text) : std::u16string(Text);
}

std::u16string ProtectedCellText(std::u16string_view Cell)
{
    if (!Cell.empty() && Cell.front() == u'\'' && NeedsProtection(Cell.substr(1)))
        return std::u16string(Cell.substr(1));
    return std::u16string(Cell);
}

void ApplyPriceCsv(TGaebDoc& Doc, const std::string& CsvText)
{
    std::vector<std::u16string> header;
    std::vector<TChange> changes;
    std::map<std::u16string, std::vector<TGaebItem*>> byOZ;
    std::vector<TGaebItem*> positions;
    std::vector<TFault> faults = ReadTable(Doc, CsvText, header, changes, byOZ, positions);
    // Every row is checked first, so that a faulty table changes nothing.
    if (!faults.empty())
        throw EGaebError("Die Preisdatei enthält Fehler:" + FormatFaults(std::move(faults), header));
    for (const TChange& c : changes) {
        for (TGaebItem* item : *c.Items) {
            if (c.EP)
                item->SetEP(*c.EP);
            else if (item->HasEP)
                item->ClearEP(); // a total price the file gave without a unit price stays
        }
    }
}

void LoadPriceCsvFile(TGaebDoc& Doc, const std::string& FileName)
{
    TBytes bytes = ReadWholeFile(FileName);
    try {
        ApplyPriceCsv(Doc, bytes);
    } catch (const EGaebError& e) {
        std::string msg = e.what();
        const std::string intro = "Die Preisdatei ";
        if (msg.starts_with(intro))
            msg.insert(intro.size(), "\"" + FileName + "\" ");
        throw EGaebError(msg);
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
            out += CsvField(FormatGrouped(p->Menge, 3));
        out += ';';
        out += CsvField(p->ME);
        out += ';';
        if (p->HasEP)
            out += CsvField(FormatGrouped(p->EP, PriceDecimals(p->EP)));
        out += "\r\n";
    }
    return out;
}

void WritePriceCsvTemplate(const TGaebDoc& Doc, const std::string& FileName)
{
    WriteFileAtomic(FileName, PriceCsvTemplate(Doc));
}
