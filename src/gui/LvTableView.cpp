/*
 * Paints and edits the table cells from the editor core's cell styles, and hands each edited text
 * to a commit callback that can refuse it. The delegate paints the background, an elided
 * single-line text and a frame on the focused cell of the active window. It creates a frameless
 * line editor styled like the cell, and catches Enter, Tab, Backtab and focus loss to commit
 * before the editor closes. On every close other than a revert, the view asks KeepEditorOpen, and
 * while the answer is true it puts the keyboard back on the refused editor; DiscardEditor closes
 * it without a commit.
 */
#include "gui/LvTableView.h"

#include "app/EditorCore.h"
#include "gui/CommandKeys.h"
#include "gui/QtText.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

// The current cell of the focused table is framed, so that the keyboard's
// place shows inside the selected row, whose colour the core decides.
constexpr QRgb CurrentCellFrame = 0xFF529F35;

Qt::Alignment AlignOf(const TCellStyle& Style)
{
    return Style.Align == TCellAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
}

QFont FontOf(QFont Base, const TCellStyle& Style)
{
    Base.setPixelSize(Style.FontSize);
    Base.setBold(Style.Bold);
    Base.setItalic(Style.Italic);
    return Base;
}

} // namespace

TLvCellDelegate::TLvCellDelegate(const TEditorCore& ACore, TCommit ACommit, QObject* AParent)
    : QStyledItemDelegate(AParent), FCore(ACore), FCommit(std::move(ACommit))
{
}

void TLvCellDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const int col = Index.column();
    const int row = Index.row();
    // Nothing is drawn for a row the core no longer holds.
    if (row >= FCore.RowCount())
        return;
    const TCellStyle style = FCore.CellStyle(col, row);
    // The painter state is saved because font, pen and brush change below, and the view paints
    // further cells with the same painter.
    Painter->save();
    Painter->fillRect(Option.rect, QColor::fromRgba(style.Background));
    const std::u16string text = FCore.CellText(col, row);
    if (!text.empty()) {
        const QFont font = FontOf(Option.font, style);
        // The padding narrows the text rect, and eliding to its width keeps a long text on one
        // line ending in an ellipsis instead of running into the next cell.
        const QRect r = Option.rect.adjusted(style.PadLeft, 0, -style.PadRight, 0);
        const QFontMetrics fm(font);
        Painter->setFont(font);
        Painter->setPen(QColor::fromRgba(style.TextColor));
        Painter->drawText(r, int(AlignOf(style) | Qt::AlignVCenter | Qt::TextSingleLine),
                          fm.elidedText(QStr(text), Qt::ElideRight, r.width()));
    }
    // The frame is drawn only when the cell has focus in the active window; insetting by 1 keeps
    // the 2-pixel pen inside the cell rect.
    if ((Option.state & QStyle::State_HasFocus) && (Option.state & QStyle::State_Active)) {
        QPen pen(QColor::fromRgba(CurrentCellFrame));
        pen.setWidth(2);
        pen.setJoinStyle(Qt::MiterJoin);
        Painter->setPen(pen);
        Painter->setBrush(Qt::NoBrush);
        Painter->drawRect(QRectF(Option.rect).adjusted(1, 1, -1, -1));
    }
    Painter->restore();
}

QSize TLvCellDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    // Every row is RowHeight high whatever the font; the width stays the base class's.
    return {QStyledItemDelegate::sizeHint(Option, Index).width(), TLvTableView::RowHeight};
}

QWidget* TLvCellDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                       const QModelIndex& Index) const
{
    auto* edit = new QLineEdit(Parent);
    edit->setFrame(false);
    // createEditor is const, so the editor, its cell and a reset commit flag go into mutable
    // fields; eventFilter, Commit and the view's closeEditor recognise this editor by them.
    FEditor = edit;
    FEditedIndex = Index;
    FCommitted = false;
    if (OnOpened)
        OnOpened(Index.column(), Index.row());
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (OnChanged)
            OnChanged(Text);
    });
    if (Index.row() < FCore.RowCount()) {
        const TCellStyle style = FCore.CellStyle(Index.column(), Index.row());
        edit->setFont(FontOf(Option.font, style));
        edit->setAlignment(AlignOf(style) | Qt::AlignVCenter);
        // The text margins follow the cell padding reduced by 2 pixels on each side.
        edit->setTextMargins(style.PadLeft - 2, 0, style.PadRight - 2, 0);
    }
    return edit;
}

void TLvCellDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const
{
    // Only when the editor opens: the view calls again whenever the table
    // repaints its cells, which must not replace what the user is typing.
    if (Editor->property("brisoltFilled").toBool())
        return;
    // The flag is stored on the editor widget itself, so each new editor is filled exactly once
    // with the cell's edit text.
    Editor->setProperty("brisoltFilled", true);
    if (auto* edit = qobject_cast<QLineEdit*>(Editor))
        edit->setText(Index.data(Qt::EditRole).toString());
}

void TLvCellDelegate::setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex& Index) const
{
    // The view hands the text over when the current cell moves away from an open editor.
    if (FCommitted)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(Editor); edit && FCommit)
        FCommitted = FCommit(Index.column(), Index.row(), edit->text());
}

bool TLvCellDelegate::Commit(QWidget* Editor)
{
    auto* edit = qobject_cast<QLineEdit*>(Editor);
    // Without a line editor, a callback or an edited cell there is nothing to hand over, and true
    // lets the editor close.
    if (!edit || !FCommit || !FEditedIndex.isValid())
        return true;
    FCommitted = FCommit(FEditedIndex.column(), FEditedIndex.row(), edit->text());
    // On refusal, the core's cell error becomes the editor's tooltip and focus returns to the
    // editor, so it stays with the typed text.
    if (!FCommitted) {
        edit->setToolTip(QStr(FCore.View().CellError));
        edit->setFocus(Qt::OtherFocusReason);
    }
    return FCommitted;
}

bool TLvCellDelegate::eventFilter(QObject* Object, QEvent* Event)
{
    auto* editor = qobject_cast<QWidget*>(Object);
    // Only the editor this delegate opened is handled here; any other widget gets the default
    // filtering.
    if (!editor || editor != FEditor)
        return QStyledItemDelegate::eventFilter(Object, Event);
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        EndEditHint hint = NoHint;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            hint = SubmitModelCache;
            break;
        case Qt::Key_Tab:
            hint = EditNextItem;
            break;
        case Qt::Key_Backtab:
            hint = EditPreviousItem;
            break;
        default:
            // Any other key, Esc among them, goes to the base filter, which closes the editor with
            // a revert on Esc.
            return QStyledItemDelegate::eventFilter(Object, Event);
        }
        // The key is consumed either way, so a refused text keeps its editor open instead of the
        // view moving on.
        if (Commit(editor))
            emit closeEditor(editor, hint);
        return true;
    }
    // Ignoring the shortcut override lets window command keys reach the window's shortcuts instead
    // of being taken by the line editor.
    if (Event->type() == QEvent::ShortcutOverride && IsWindowCommandKey(static_cast<QKeyEvent*>(Event))) {
        Event->ignore();
        return true;
    }
    if (Event->type() == QEvent::FocusOut) {
        // A menu, a dialog or another window takes the keyboard for a moment:
        // the editor stays open with its text, and a command commits it first.
        const auto reason = static_cast<QFocusEvent*>(Event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !editor->isActiveWindow())
            return false;
        // A click on another control of the window hands the text over like Enter.
        if (Commit(editor))
            emit closeEditor(editor, NoHint);
        // Returning false still delivers the focus-out event to the editor.
        return false;
    }
    return QStyledItemDelegate::eventFilter(Object, Event);
}

void TLvCellDelegate::updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                                           const QModelIndex&) const
{
    // The editor covers exactly the cell rect.
    Editor->setGeometry(Option.rect);
}

TLvTableView::TLvTableView(QWidget* AParent) : QTableView(AParent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key pressed on an editable cell starts editing with that key; Enter is added in
    // keyPressEvent.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setAlternatingRowColors(false);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed sections with equal minimum and default size give every row RowHeight pixels.
    verticalHeader()->setMinimumSectionSize(RowHeight);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
}

void TLvTableView::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    // A revert, from Esc or DiscardEditor, always closes; any other end asks the core whether the
    // text is still refused.
    if (Hint != QAbstractItemDelegate::RevertModelCache && KeepEditorOpen && KeepEditorOpen()) {
        // The text was refused on the way out (the current cell moved on):
        // the keyboard goes back to it.
        if (auto* d = qobject_cast<TLvCellDelegate*>(itemDelegate()); d && d->OpenEditor() == Editor) {
            // If the current cell has already moved on, it is set back to the edited cell so that
            // the selection matches the editor kept open.
            const QModelIndex edited = d->EditedIndex();
            if (edited.isValid() && currentIndex() != edited)
                selectionModel()->setCurrentIndex(edited, QItemSelectionModel::ClearAndSelect);
            Editor->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The current cell is read before the base close, which moves it on Tab hints, so OnSubmitted
    // gets the cell that was edited.
    const QModelIndex edited = currentIndex();
    QTableView::closeEditor(Editor, Hint);
    if (OnEditorClosed)
        OnEditorClosed();
    if (Hint == QAbstractItemDelegate::SubmitModelCache && edited.isValid() && OnSubmitted)
        OnSubmitted(edited.column(), edited.row());
}

void TLvTableView::DiscardEditor()
{
    // Calls the base close directly, which bypasses the KeepEditorOpen check and OnEditorClosed.
    if (state() != EditingState)
        return;
    auto* d = qobject_cast<TLvCellDelegate*>(itemDelegate());
    if (QWidget* editor = d ? d->OpenEditor() : nullptr)
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TLvTableView::keyPressEvent(QKeyEvent* Event)
{
    // Clearing applies only without modifiers and without an open editor; the key is consumed even
    // when no cell is current.
    if ((Event->key() == Qt::Key_Delete || Event->key() == Qt::Key_Backspace) && state() != EditingState &&
        Event->modifiers() == Qt::NoModifier) {
        const QModelIndex cur = currentIndex();
        if (cur.isValid() && OnClear)
            OnClear(cur.column(), cur.row());
        Event->accept();
        return;
    }
    // Enter on a cell that can be edited opens its editor (the view would only
    // report the cell as activated).
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && state() != EditingState &&
        (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const QModelIndex cur = currentIndex();
        if (cur.isValid() && (cur.flags() & Qt::ItemIsEditable)) {
            edit(cur);
            Event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(Event);
}
