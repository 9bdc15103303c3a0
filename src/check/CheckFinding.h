#pragma once

// One thing the checker found in a GAEB file or bid, and the report the
// command-line tool and the editor show of a list of them.

#include <string>
#include <vector>

enum class TSeverity {
    Fehler,  // the file is likely to be refused or misread
    Warnung, // worth a look before the file is handed in
    Hinweis, // for information; nothing to mend
};

// Which check a finding comes from; names it in the JSON report.
enum class TCheckArea {
    Schema,       // validation against the official XSD
    Format,       // digits, decimals, OZ mask, text lengths, characters of the target format
    Inhalt,       // prices, totals, OZ, alternatives, provisional positions
    Phase,        // what the exchange phase requires
    Ausschreibung, // the bid held against its tender
    Lesen,        // what the reader had to mend
};

struct TFinding {
    TSeverity Severity = TSeverity::Hinweis;
    TCheckArea Area = TCheckArea::Inhalt;
    std::u16string OZ; // the position or range concerned; empty when none
    int Line = 0;      // the line in the file, where the check knows it; 0 otherwise
    std::u16string Text; // one German sentence
};

using TFindings = std::vector<TFinding>;

// "Fehler", "Warnung", "Hinweis"; the plural for headings ("Fehler", "Warnungen", "Hinweise").
std::u16string SeverityName(TSeverity S);
std::u16string SeverityPlural(TSeverity S);
// "schema", "format", "inhalt", "phase", "ausschreibung", "lesen".
std::u16string AreaKey(TCheckArea A);

int CountSeverity(const TFindings& Findings, TSeverity S);
bool HasErrors(const TFindings& Findings);

// Fehler first, then Warnungen, then Hinweise; within a severity in the order found.
void SortBySeverity(TFindings& Findings);

// The finding as one line: "OZ 01.0010 (Zeile 12): text", OZ and line only where known.
std::u16string FindingLine(const TFinding& F);

// The report grouped by severity: a heading with the count per group, one
// line per finding, and a last line with the totals ("Keine Beanstandungen."
// when there are none).
std::u16string FindingsReport(const TFindings& Findings);
