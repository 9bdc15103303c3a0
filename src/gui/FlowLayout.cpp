/*
 * Lays out widgets left to right and starts a new line when the next one would pass the right
 * edge. Each item is placed at its size hint. DoLayout does the placing for setGeometry and the
 * measuring for heightForWidth, so both follow the same wrapping rule. The layout owns its items
 * and deletes them on destruction.
 */
#include "gui/FlowLayout.h"

#include <QWidget>

#include <algorithm>

TFlowLayout::TFlowLayout(QWidget* AParent, int AHSpacing, int AVSpacing)
    : QLayout(AParent), FHSpacing(AHSpacing), FVSpacing(AVSpacing)
{
}

TFlowLayout::~TFlowLayout()
{
    // takeAt(0) answers nullptr once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* Item)
{
    FItems.append(Item);
}

QLayoutItem* TFlowLayout::itemAt(int Index) const
{
    return Index >= 0 && Index < FItems.size() ? FItems.at(Index) : nullptr;
}

QLayoutItem* TFlowLayout::takeAt(int Index)
{
    return Index >= 0 && Index < FItems.size() ? FItems.takeAt(Index) : nullptr;
}

int TFlowLayout::heightForWidth(int Width) const
{
    // A measuring pass: only the width matters, and the answer is the height the wrapped lines
    // need.
    return DoLayout(QRect(0, 0, Width, 0), true);
}

QSize TFlowLayout::minimumSize() const
{
    QSize size;
    // The minimum is the largest single item's minimum plus the margins. One item per line is
    // always possible, so no line needs more.
    for (const QLayoutItem* item : FItems)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    // One line when there is room for it.
    int width = 0, height = 0;
    for (const QLayoutItem* item : FItems) {
        if (item->isEmpty())
            continue;
        // The spacing is added only between items, never before the first one.
        width += item->sizeHint().width() + (width > 0 ? FHSpacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void TFlowLayout::setGeometry(const QRect& Rect)
{
    QLayout::setGeometry(Rect);
    DoLayout(Rect, false);
}

int TFlowLayout::DoLayout(const QRect& Rect, bool DryRun) const
{
    const QMargins m = contentsMargins();
    const QRect area = Rect.marginsRemoved(m);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : FItems) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // A line wraps only after it holds at least one item. An item wider than the whole area
        // therefore still gets a line of its own instead of looping.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + FVSpacing;
            lineHeight = 0;
        }
        if (!DryRun)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + FHSpacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // The height includes both margins. With margins of 8, two lines of 30 and a vertical spacing
    // of 4: y = 8 + 34 = 42, so 42 + 30 + 8 = 80. An empty layout answers only its top and bottom
    // margins.
    return y + lineHeight - Rect.y() + m.bottom();
}
