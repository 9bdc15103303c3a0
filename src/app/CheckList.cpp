/*
 * Holds the findings of one bid check for the window's list. SetFindings stores and sorts them,
 * builds the summary line and increments the version. Clear empties everything and increments the
 * version too. Cells are read by row and column, and a row out of range gives empty text.
 */
#include "app/CheckList.h"

#include "model/NumberFormat.h"

namespace {

// The noun follows N: 1 Warnung, 2 Warnungen, 0 Hinweise. Fehler is the same in both forms.
std::u16string Counted(int N, const char16_t* One, const char16_t* Many)
{
    return CountText(N) + u" " + (N == 1 ? One : Many);
}

} // namespace

void TCheckList::SetFindings(TFindings AFindings, std::u16string ASubject)
{
    FFindings = std::move(AFindings);
    SortBySeverity(FFindings);
    const int errors = CountSeverity(FFindings, TSeverity::Fehler);
    const int warnings = CountSeverity(FFindings, TSeverity::Warnung);
    const int notes = CountSeverity(FFindings, TSeverity::Hinweis);
    // Every severity is named even at zero, for example "Angebot LV.X84: 2 Fehler, 0 Warnungen, 1
    // Hinweis".
    FSummary = ASubject + u": " +
               (FFindings.empty() ? std::u16string(u"keine Beanstandungen")
                                  : Counted(errors, u"Fehler", u"Fehler") + u", " + Counted(warnings, u"Warnung", u"Warnungen") +
                                        u", " + Counted(notes, u"Hinweis", u"Hinweise"));
    ++FVersion;
}

void TCheckList::Clear()
{
    FFindings.clear();
    FSummary.clear();
    ++FVersion;
}

std::u16string TCheckList::HeaderText(int Col)
{
    switch (Col) {
    case 0: return u"Art";
    case 1: return u"OZ";
    default: return u"Befund";
    }
}

std::u16string TCheckList::CellText(int Row, int Col) const
{
    if (Row < 0 || Row >= RowCount())
        return {};
    const TFinding& f = Finding(Row);
    switch (Col) {
    case 0: return SeverityName(f.Severity);
    case 1: return f.OZ;
    // A line number above 0 is appended, for example "... (Zeile 12)". A value of 0 means the
    // finding has no line.
    default: return f.Line > 0 ? f.Text + u" (Zeile " + IntText(f.Line) + u")" : f.Text;
    }
}

bool TCheckList::HasErrors() const
{
    // The :: prefix calls the free function on the findings rather than this member itself.
    return ::HasErrors(FFindings);
}
