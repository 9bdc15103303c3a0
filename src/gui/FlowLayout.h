#pragma once

// A row of controls that wraps onto further lines when the window is too
// narrow for it, so that no button lies outside a small window. Hidden
// controls take no place. Each control keeps its size hint.

#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout {
public:
    TFlowLayout(QWidget* AParent, int AHSpacing, int AVSpacing);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* Item) override;
    int count() const override { return int(FItems.size()); }
    QLayoutItem* itemAt(int Index) const override;
    QLayoutItem* takeAt(int Index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& Rect) override;

private:
    QList<QLayoutItem*> FItems;
    int FHSpacing;
    int FVSpacing;

    // Lays the items out in Rect (only measures when DryRun); answers the height used.
    int DoLayout(const QRect& Rect, bool DryRun) const;
};
