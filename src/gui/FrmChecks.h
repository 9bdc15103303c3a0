#pragma once

// The dock "Angebot prüfen" below the table: the line that counts the
// findings and one row per finding (Art, OZ, Befund), copied from the core's
// TCheckList. A double-click or Enter on a row reports it; the window hands
// it to TEditorCore::GotoFinding.

#include <QDockWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QTreeWidget;
class TCheckList;

class TFrmChecks : public QDockWidget {
    Q_OBJECT

public:
    explicit TFrmChecks(QWidget* AParent = nullptr);

    // Copies the list when it changed since the last call.
    void Fill(const TCheckList& List);
    // Called with the row a double-click or Enter chose.
    std::function<void(int Row)> OnActivate;

    QLabel* lblSummary = nullptr;
    QTreeWidget* lstFindings = nullptr;

private:
    std::uint64_t FVersion = ~std::uint64_t(0);
};
