#pragma once

// The LV table: a QTableView whose cells are painted from the core's cell
// looks, with the keyboard of a price list: typing on an editable cell starts
// editing with that key, Enter commits and goes on to the same column of the
// next row that can be edited there, Tab moves between cells, Esc cancels,
// Entf and Backspace clear a cell. A text the core refuses keeps its editor
// open: Enter, Tab or a click elsewhere do not close it, only Esc does.

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class TEditorCore;

class TLvCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // ACommit receives every committed editor text with its column and row and
    // answers whether the text was taken.
    using TCommit = std::function<bool(int ACol, int ARow, const QString& AText)>;
    TLvCellDelegate(const TEditorCore& ACore, TCommit ACommit, QObject* AParent);

    // An editor opened on a cell, its text changed.
    std::function<void(int ACol, int ARow)> OnOpened;
    std::function<void(const QString& AText)> OnChanged;

    // The open editor, if any.
    QWidget* OpenEditor() const { return FEditor; }
    QModelIndex EditedIndex() const { return FEditedIndex; }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
    void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override;

private:
    const TEditorCore& FCore;
    TCommit FCommit;
    mutable QPointer<QWidget> FEditor;
    mutable QPersistentModelIndex FEditedIndex;
    // The editor's text was handed over by a key; setModelData must not hand it over again.
    mutable bool FCommitted = false;

    bool Commit(QWidget* Editor);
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
    // Called when a cell editor closed, committed or not.
    std::function<void()> OnEditorClosed;
    // Entf or Backspace on a cell without an open editor.
    std::function<void(int ACol, int ARow)> OnClear;
    // Answers whether the core still holds the editor's text as refused; the
    // editor then stays open.
    std::function<bool()> KeepEditorOpen;

    // Closes the open editor without handing its text over (the core has
    // already committed it).
    void DiscardEditor();

protected:
    void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;
    void keyPressEvent(QKeyEvent* Event) override;
};
