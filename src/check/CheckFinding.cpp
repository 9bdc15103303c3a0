/*
 * Gives severities and check areas their German names and report keys, counts and orders findings,
 * and builds the plain-text report. FindingsReport groups the findings by severity in the fixed
 * order Fehler, Warnung, Hinweis, writes each one through FindingLine and ends with a totals line.
 * SortBySeverity gives the list itself the same order while keeping the found order within each
 * severity.
 */
#include "check/CheckFinding.h"

#include "model/NumberFormat.h"

#include <algorithm>

std::u16string SeverityName(TSeverity S)
{
    switch (S) {
    case TSeverity::Fehler: return u"Fehler";
    case TSeverity::Warnung: return u"Warnung";
    // Hinweis falls through to the return after the switch, which also answers any value outside
    // the listed ones.
    case TSeverity::Hinweis: break;
    }
    return u"Hinweis";
}

std::u16string SeverityPlural(TSeverity S)
{
    switch (S) {
    case TSeverity::Fehler: return u"Fehler";
    case TSeverity::Warnung: return u"Warnungen";
    case TSeverity::Hinweis: break;
    }
    return u"Hinweise";
}

std::u16string AreaKey(TCheckArea A)
{
    switch (A) {
    case TCheckArea::Schema: return u"schema";
    case TCheckArea::Format: return u"format";
    case TCheckArea::Inhalt: return u"inhalt";
    case TCheckArea::Phase: return u"phase";
    case TCheckArea::Ausschreibung: return u"ausschreibung";
    case TCheckArea::Lesen: break;
    }
    return u"lesen";
}

int CountSeverity(const TFindings& Findings, TSeverity S)
{
    return static_cast<int>(std::count_if(Findings.begin(), Findings.end(), [S](const TFinding& F) { return F.Severity == S; }));
}

bool HasErrors(const TFindings& Findings)
{
    return CountSeverity(Findings, TSeverity::Fehler) > 0;
}

void SortBySeverity(TFindings& Findings)
{
    // stable_sort keeps the found order among equal severities; the enum's order puts Fehler
    // before Warnung before Hinweis.
    std::stable_sort(Findings.begin(), Findings.end(),
        [](const TFinding& A, const TFinding& B) { return A.Severity < B.Severity; });
}

std::u16string FindingLine(const TFinding& F)
{
    std::u16string where;
    if (!F.OZ.empty())
        where = u"OZ " + F.OZ;
    if (F.Line > 0)
        where += (where.empty() ? u"Zeile " : u" (Zeile ") + IntText(F.Line) + (where.empty() ? u"" : u")");
    return where.empty() ? F.Text : where + u": " + F.Text;
}

std::u16string FindingsReport(const TFindings& Findings)
{
    if (Findings.empty())
        return u"Keine Beanstandungen.\n";
    std::u16string out;
    // Each group scans the whole list, so the findings need not be sorted first; groups without
    // findings are left out.
    for (TSeverity s : {TSeverity::Fehler, TSeverity::Warnung, TSeverity::Hinweis}) {
        const int n = CountSeverity(Findings, s);
        if (n == 0)
            continue;
        if (!out.empty())
            out += u"\n";
        out += SeverityPlural(s) + u" (" + IntText(n) + u"):\n";
        for (const TFinding& f : Findings)
            if (f.Severity == s)
                out += u"  " + FindingLine(f) + u"\n";
    }
    // The totals line names all three counts, zeros included.
    out += u"\n" + IntText(CountSeverity(Findings, TSeverity::Fehler)) + u" Fehler, " +
           IntText(CountSeverity(Findings, TSeverity::Warnung)) + u" Warnungen, " +
           IntText(CountSeverity(Findings, TSeverity::Hinweis)) + u" Hinweise.\n";
    return out;
}
