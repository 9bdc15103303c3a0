#pragma once

// The LV table: a QTableView whose cells are painted from the core's cell
// looks, with the keyboard of a price list: typing on an editable cell starts
// editing with that key, Enter commits and goes on to the same column of the
// next row that can be edited there, Tab moves between cells, Esc cancels.

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class TEditorCore;

class TLvCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // ACommit receives every committed editor text with its column and row.
    using TCommit = std::function<void(int ACol, int ARow, const QString& AText)>;
    TLvCellDelegate(const TEditorCore& ACore, TCommit ACommit, QObject* AParent);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
    void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
    const TEditorCore& FCore;
    TCommit FCommit;
};

class TLvTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int RowHeight = 26;

    explicit TLvTableView(QWidget* AParent);

    // A cell editor is open.
    bool Editing() const { return state() == EditingState; }

    // Called after an edit was committed with Enter, with the edited cell.
    std::function<void(int ACol, int ARow)> OnSubmitted;

protected:
    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;
    void keyPressEvent(QKeyEvent* Event) override;
};
