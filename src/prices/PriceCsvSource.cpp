/*
 * Reads a CSV price table. It drops a UTF-8 byte order mark and cuts the text into physical lines,
 * each keeping its 1-based number. The first non-blank line is the header, and its characters pick
 * the separator. SplitLine turns every line into fields and rejects stray quotes. The header fixes
 * the OZ and EP columns, plus the two optional entry columns. Each later line becomes an entry row
 * through TakeEntryRow or a TPriceEntry. Faults go into the table instead of being thrown, located
 * by line, column and that column's header text. The OZ and prices themselves are left for
 * PlanPrices.
 */
#include "prices/PriceReaders.h"

#include "model/UserNumber.h"
#include "read/GaebCodepage.h"
#include "read/P2Node.h"
#include "write/PriceCsv.h"

#include <vector>

namespace {

// One physical line split into fields. A quoted field must end on its line;
// a quote inside an unquoted field or text behind a closing quote is an error,
// as either shows a quote the writer did not mean.
bool SplitLine(std::string_view Line, char Sep, std::vector<std::string>& Fields, int& BadCol, std::string& Why)
{
    // The caller reuses Fields for every line, so it starts empty here. col counts fields from 1
    // and is what BadCol reports.
    Fields.clear();
    std::size_t pos = 0;
    int col = 1;
    // A TAB counts as a blank only when it is not the separator; otherwise skipping it would
    // swallow a field boundary.
    auto isBlank = [&](char c) { return c == ' ' || (c == '\t' && Sep != '\t'); };
    for (;;) {
        std::size_t j = pos;
        while (j < Line.size() && isBlank(Line[j]))
            ++j;
        std::string field;
        // Blanks are skipped only to find an opening quote. In a quoted field a doubled quote
        // stands for one: "a""b" gives a"b.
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
            // Lines were already split at CR and LF, so a quote still open at the line's end
            // cannot close on a later line.
            if (!closed) {
                BadCol = col;
                Why = "Das Anführungszeichen am Anfang des Feldes wird in dieser Zeile nicht geschlossen "
                      "(ein Feld in Anführungszeichen darf keinen Zeilenumbruch enthalten).";
                return false;
            }
            // Blanks after the closing quote are allowed; anything else before the separator is an
            // error.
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
            // An unquoted field starts at pos, not at j, so its leading blanks stay in the text;
            // the caller trims cells.
            std::size_t end = Line.find(Sep, pos);
            if (end == std::string_view::npos)
                end = Line.size();
            field.assign(Line.substr(pos, end - pos));
            if (field.find('"') != std::string::npos) {
                BadCol = col;
                Why = "Anführungszeichen mitten im Feld: " + QuotedCell(Utf8ToU16(field)) +
                      "; ein Feld mit Anführungszeichen steht ganz in Anführungszeichen, die inneren verdoppelt (\"\").";
                return false;
            }
            pos = end;
        }
        Fields.push_back(std::move(field));
        // A trailing separator still yields a last empty field: "a;" gives "a" and "". A blank
        // line gives one empty field.
        if (pos >= Line.size())
            return true;
        ++pos; // the separator
        ++col;
    }
}

} // namespace

TPriceTable ReadCsvPrices(std::string_view Text)
{
    TPriceTable table;
    table.Kind = psCsv;
    // With BlankClears, an empty EP cell asks PlanPrices to clear the position's price, not to
    // leave it.
    table.BlankClears = true;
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
    // CR LF counts as one break, but two CRs make an empty line between. A final break adds no
    // empty line, because the loop ends once pos reaches the text's end.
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
        table.Faults.push_back({1, "Zeile 1", "Die Kopfzeile mit den Spalten OZ und EP fehlt."});
        return table;
    }

    const std::string_view headLine = lines[first].Text;
    // ';' wins over TAB, and TAB over ','. A header with both ';' and tabs is split at ';'.
    const char sep = headLine.find(';') != std::string_view::npos    ? ';'
                     : headLine.find('\t') != std::string_view::npos ? '\t'
                                                                       : ',';
    std::vector<std::u16string> header;
    // Col 0 names the line only. header is captured by reference, so the column names show up once
    // it is filled: "Zeile 7, Spalte 2 (EP)".
    auto where = [&](int Line, int Col) {
        std::string s = "Zeile " + std::to_string(Line);
        if (Col > 0) {
            s += ", Spalte " + std::to_string(Col);
            const auto col = static_cast<std::size_t>(Col - 1);
            if (col < header.size() && !header[col].empty())
                s += " (" + U16ToUtf8(header[col]) + ")";
        }
        return s;
    };
    std::vector<std::string> fields;
    int badCol = 0;
    std::string why;
    if (!SplitLine(headLine, sep, fields, badCol, why)) {
        table.Faults.push_back({lines[first].No, where(lines[first].No, badCol), why});
        return table;
    }
    int colOZ = -1, colEP = -1, colNr = -1, colEntry = -1;
    // The first header matching each name takes the column; a repeated name is just another
    // ignored column.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        header.push_back(Trim(Utf8ToU16(fields[i])));
        if (colOZ < 0 && SameTextAscii(header.back(), u"OZ"))
            colOZ = static_cast<int>(i);
        else if (colEP < 0 && SameTextAscii(header.back(), u"EP"))
            colEP = static_cast<int>(i);
        else if (colNr < 0 && SameTextAscii(header.back(), EntryNrColumn))
            colNr = static_cast<int>(i);
        else if (colEntry < 0 && SameTextAscii(header.back(), EntryColumn))
            colEntry = static_cast<int>(i);
    }
    if (colOZ < 0 || colEP < 0) {
        table.Faults.push_back(
            {lines[first].No, where(lines[first].No, 0), "Die Kopfzeile nennt die Spalten OZ und EP nicht."});
        return table;
    }

    for (std::size_t l = first + 1; l < lines.size(); ++l) {
        const TLine& line = lines[l];
        if (blank(line.Text))
            continue;
        if (!SplitLine(line.Text, sep, fields, badCol, why)) {
            table.Faults.push_back({line.No, where(line.No, badCol), why});
            continue;
        }
        // A column beyond the line's fields reads as empty. The text is trimmed, freed of the
        // template's formula protection and trimmed again.
        auto cell = [&](int Col) {
            return static_cast<std::size_t>(Col) < fields.size()
                       ? std::u16string(TrimCell(ProtectedCellText(TrimCell(Utf8ToU16(fields[Col])))))
                       : std::u16string();
        };
        bool anyText = false;
        // A line of empty fields only, such as ";;", is skipped like a blank line.
        for (const std::string& f : fields)
            anyText = anyText || !TrimCell(Utf8ToU16(f)).empty();
        if (!anyText)
            continue;
        // The fault points at the first column past the header, header.size() + 1, where the extra
        // field starts.
        if (fields.size() > header.size()) {
            const std::string sepName = sep == ';' ? "\";\"" : sep == ',' ? "\",\"" : "TAB";
            table.Faults.push_back({line.No, where(line.No, static_cast<int>(header.size()) + 1),
                "Die Zeile hat " + std::to_string(fields.size()) + " Felder, die Kopfzeile nur " +
                    std::to_string(header.size()) + ". Steht ein " + sepName +
                    " ohne Anführungszeichen in einem Text oder Preis?"});
            continue;
        }
        // Entry rows only where both columns are there; an "Angabe" of the user's own is just another column.
        if (colNr >= 0 && colEntry >= 0 &&
            TakeEntryRow(table, {line.No, "Zeile " + std::to_string(line.No), cell(colOZ), cell(colNr), cell(colEntry),
                                    where(line.No, colOZ + 1), where(line.No, colNr + 1), where(line.No, colEntry + 1),
                                    where(line.No, colEP + 1), !cell(colEP).empty()}))
            continue;
        TPriceEntry e;
        e.Order = line.No;
        e.OZ = cell(colOZ);
        e.OZWhere = where(line.No, colOZ + 1);
        e.RowName = "Zeile " + std::to_string(line.No);
        e.EPText = cell(colEP);
        e.EPWhere = where(line.No, colEP + 1);
        // A row that ends before EP is still entered, so that PlanPrices can report EPMissing
        // after its OZ checks.
        if (static_cast<std::size_t>(colEP) >= fields.size())
            e.EPMissing = "Die Zeile endet vor der Spalte EP; für \"kein Preis\" bleibt das Feld leer, die Trennzeichen "
                          "stehen trotzdem.";
        table.Entries.push_back(std::move(e));
    }
    return table;
}
