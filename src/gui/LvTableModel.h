#pragma once

// The LV table as a Qt item model: a thin read-only view of the editor core's
// rows. Every text is the core's formatted cell text, so what a screen reader
// reads is what the table paints. Edits do not go through setData: the cell
// delegate hands the committed text to the window, which forwards it.

#include <QAbstractTableModel>

class TEditorCore;

class TLvTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TLvTableModel(const TEditorCore& ACore, QObject* AParent);

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    // The rows were rebuilt: the row count or order may differ.
    void Reload();
    // Cell texts of rows First..Last may have changed.
    void RowsChanged(int First, int Last);

private:
    const TEditorCore& FCore;
    int FRowCount = 0; // fixed between reloads, whatever the core holds meanwhile
};
