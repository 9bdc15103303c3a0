/*
 * Shows the editor core's rows to Qt views as a six-column table; cell texts and editability come
 * straight from the core on every query. The model stores only a row count, taken inside a model
 * reset by Reload, so views see one fixed count between reloads. RowsChanged then reports text
 * changes within that count. Number columns are right-aligned in both cells and headers.
 */
#include "gui/LvTableModel.h"

#include "app/EditorCore.h"
#include "gui/QtText.h"

#include <algorithm>
#include <array>

namespace {

const std::array<const char16_t*, LvColumnCount> ColumnHeaders = {
    u"OZ", u"Bezeichnung", u"Menge", u"ME", u"EP [€]", u"GP [€]",
};

// Menge, EP and GP are the columns that data and headerData right-align.
bool IsNumberColumn(int Col)
{
    return Col == lcMenge || Col == lcEP || Col == lcGP;
}

} // namespace

TLvTableModel::TLvTableModel(const TEditorCore& ACore, QObject* AParent)
    : QAbstractTableModel(AParent), FCore(ACore)
{
}

int TLvTableModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : FRowCount;
}

int TLvTableModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : LvColumnCount;
}

QVariant TLvTableModel::data(const QModelIndex& Index, int Role) const
{
    // Rows at or beyond the core's current count give no data, so a view still holding an older,
    // larger FRowCount reads nothing past the core's rows.
    if (!Index.isValid() || Index.row() >= FCore.RowCount())
        return {};
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QStr(FCore.CellText(Index.column(), Index.row()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (IsNumberColumn(Index.column()) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant TLvTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= LvColumnCount)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    if (Role == Qt::DisplayRole)
        return QStr(ColumnHeaders[Section]);
    if (Role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (IsNumberColumn(Section) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

Qt::ItemFlags TLvTableModel::flags(const QModelIndex& Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Index.row() < FCore.RowCount() && FCore.CellEditable(Index.column(), Index.row()))
        f |= Qt::ItemIsEditable;
    return f;
}

void TLvTableModel::Reload()
{
    beginResetModel();
    FRowCount = FCore.RowCount();
    endResetModel();
}

void TLvTableModel::RowsChanged(int First, int Last)
{
    // Clamps the range to the rows the views know: with FRowCount 10, RowsChanged(-3, 15) signals
    // rows 0 to 9, and an empty model or an inverted range emits nothing.
    if (FRowCount == 0)
        return;
    First = std::max(First, 0);
    Last = std::min(Last, FRowCount - 1);
    if (First <= Last)
        emit dataChanged(index(First, 0), index(Last, LvColumnCount - 1), {Qt::DisplayRole});
}
