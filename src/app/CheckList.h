#pragma once

// The findings of "Angebot prüfen" as the window's list shows them: one row
// per finding, Fehler first, three columns (severity, OZ, sentence), and the
// line above the list that counts them. The window's list reads it; a
// double-click or Enter on a row goes back to the editor (TEditorCore::GotoFinding).

#include "check/CheckFinding.h"

#include <cstdint>
#include <string>

class TCheckList {
public:
    static constexpr int ColumnCount = 3;

    // Takes the findings of one check, sorted by severity.
    void SetFindings(TFindings AFindings, std::u16string ASubject);
    void Clear();

    int RowCount() const { return static_cast<int>(FFindings.size()); }
    const TFinding& Finding(int Row) const { return FFindings.at(static_cast<std::size_t>(Row)); }
    const TFindings& Findings() const { return FFindings; }
    static std::u16string HeaderText(int Col);
    std::u16string CellText(int Row, int Col) const;
    // "Angebot.X84: 2 Fehler, 1 Warnung, 3 Hinweise" or "…: keine Beanstandungen".
    const std::u16string& Summary() const { return FSummary; }
    bool HasErrors() const;
    // Bumped on every change; the window reloads the list when it differs.
    std::uint64_t Version() const { return FVersion; }

private:
    TFindings FFindings;
    std::u16string FSummary;
    std::uint64_t FVersion = 0;
};
