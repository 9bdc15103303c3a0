/*
 * The findings dock. It mirrors a TCheckList into a flat tree widget with a summary label above
 * it. Fill rebuilds the rows only when the list's version has changed. Activating a row reports
 * its index through OnActivate, which is also the list's row index, because rows are added in list
 * order.
 */
#include "gui/FrmChecks.h"

#include "gui/QtText.h"
#include "app/CheckList.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrmChecks::TFrmChecks(QWidget* AParent) : QDockWidget(QStringLiteral("Angebot prüfen"), AParent)
{
    setObjectName(QStringLiteral("dckChecks"));
    // The dock can be closed, moved and floated.
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(6, 4, 6, 6);
    lblSummary = new QLabel(body);
    lstFindings = new QTreeWidget(body);
    // No root decoration: the rows are a flat list, and a row's top-level index equals its row in
    // TCheckList.
    lstFindings->setRootIsDecorated(false);
    lstFindings->setUniformRowHeights(true);
    lstFindings->setAlternatingRowColors(true);
    lstFindings->setColumnCount(TCheckList::ColumnCount);
    QStringList headers;
    for (int c = 0; c < TCheckList::ColumnCount; ++c)
        headers << QStr(TCheckList::HeaderText(c));
    lstFindings->setHeaderLabels(headers);
    // Art and OZ get fixed widths; the last column takes the rest.
    lstFindings->header()->setStretchLastSection(true);
    lstFindings->setColumnWidth(0, 80);
    lstFindings->setColumnWidth(1, 120);
    lstFindings->setAccessibleName(QStringLiteral("Befunde der Angebotsprüfung"));
    layout->addWidget(lblSummary);
    layout->addWidget(lstFindings);
    setWidget(body);
    // itemActivated is the double-click as well as Enter.
    connect(lstFindings, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* Item, int) {
        // Nothing happens when no handler is set.
        if (OnActivate && Item)
            OnActivate(lstFindings->indexOfTopLevelItem(Item));
    });
}

void TFrmChecks::Fill(const TCheckList& List)
{
    // FVersion starts at all ones, so the first call copies unless the list's version happens to
    // be that same value.
    if (List.Version() == FVersion)
        return;
    FVersion = List.Version();
    lblSummary->setText(QStr(List.Summary()));
    lstFindings->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(List.RowCount());
    for (int r = 0; r < List.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < TCheckList::ColumnCount; ++c)
            cells << QStr(List.CellText(r, c));
        auto* item = new QTreeWidgetItem(cells);
        // Column 2 is the finding text; its tooltip shows the whole text when the column cuts it.
        item->setToolTip(2, cells[2]);
        rows << item;
    }
    // Adding all rows in one call avoids inserting them one by one.
    lstFindings->addTopLevelItems(rows);
    // The first finding becomes current, so the keyboard can start on it right away.
    if (!rows.isEmpty())
        lstFindings->setCurrentItem(rows.first());
}
