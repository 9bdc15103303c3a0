/*
 * Shows the core's bidder entry list as a table in which only the entry column can be edited. Each
 * edit goes back through the main window's Forward, so the core changes and the main window's
 * controls update together. Fill copies every cell from the list and marks open entries.
 * EntryChanged commits one value, then on a later turn of the event loop refills the table and
 * opens the editor on the row that the list's Commit returned. FFilling is set whenever the dialog
 * changes cells or the current cell itself, so the two signal handlers ignore those changes.
 */
#include "gui/FrmEntries.h"

#include "app/BidderEntryList.h"
#include "gui/FrmEditor.h"
#include "gui/QtText.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

TFrmEntries::TFrmEntries(TFrmEditor& AFrame)
    : QDialog(&AFrame, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      FFrame(AFrame), FList(std::make_unique<TBidderEntryList>(AFrame.Core()))
{
    setWindowTitle(QStringLiteral("Angaben im Text"));
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("Eintrag eingeben, Enter übernimmt ihn und springt zur nächsten offenen Angabe."),
                            this);
    hint->setTextFormat(Qt::PlainText);
    layout->addWidget(hint);
    grdEntries = new QTableWidget(0, TBidderEntryList::ecCount, this);
    QStringList titles;
    for (int c = 0; c < TBidderEntryList::ecCount; ++c)
        titles << QStr(TBidderEntryList::ColumnTitle(c));
    grdEntries->setHorizontalHeaderLabels(titles);
    grdEntries->verticalHeader()->hide();
    grdEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEntries->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key typed on a cell starts editing, so a value can be typed straight away. Only items of
    // the value column get ItemIsEditable in Fill, so the other columns stay read-only.
    grdEntries->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);
    grdEntries->setColumnWidth(TBidderEntryList::ecOZ, 110);
    grdEntries->setColumnWidth(TBidderEntryList::ecCaption, 320);
    grdEntries->horizontalHeader()->setStretchLastSection(true);
    grdEntries->setAccessibleName(QStringLiteral("Angaben im Text"));
    layout->addWidget(grdEntries, 1);
    lblStatus = new QLabel(this);
    lblStatus->setTextFormat(Qt::PlainText);
    layout->addWidget(lblStatus);
    btnClose = new QPushButton(QStringLiteral("&Schließen"), this);
    // With autoDefault off, Enter in the table is not taken by the close button, which would end
    // the dialog.
    btnClose->setAutoDefault(false);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(grdEntries, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) { EntryChanged(Item); });
    connect(grdEntries, &QTableWidget::currentCellChanged, this, [this](int Row, int, int, int) {
        // setRowCount, setItem and setCurrentCell also move the current cell; FFilling keeps those
        // moves from being forwarded as a Show.
        if (!FFilling)
            FFrame.Forward([this, Row] { FList->Show(Row); });
    });
    Fill();
    // If FirstRow gives a row outside the table, for example when there are no entries, EditRow
    // does nothing.
    EditRow(FList->FirstRow());
}

TFrmEntries::~TFrmEntries() = default;

void TFrmEntries::Fill()
{
    FFilling = true;
    const int rows = FList->RowCount();
    grdEntries->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < TBidderEntryList::ecCount; ++c) {
            // setItem hands ownership of the new item to the table and replaces the item built by
            // the previous Fill.
            auto* item = new QTableWidgetItem(QStr(FList->Cell(r, c)));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c == TBidderEntryList::ecValue)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            // Open entries stand out, as the price cells to fill do in the main table.
            if (c == TBidderEntryList::ecValue && FList->Open(r))
                item->setBackground(QColor(0xFF, 0xF4, 0xD6));
            grdEntries->setItem(r, c, item);
        }
    }
    lblStatus->setText(QStr(FList->Status()));
    FFilling = false;
}

void TFrmEntries::EntryChanged(QTableWidgetItem* Item)
{
    if (FFilling || !Item || Item->column() != TBidderEntryList::ecValue)
        return;
    const int row = Item->row();
    const std::u16string text = U16(Item->text());
    // next starts as row: if Commit raises, Forward catches it and the same row is opened again.
    int next = row;
    FFrame.Forward([&] { next = FList->Commit(row, text); });
    // The table is refilled once its editor has closed, then the next opens.
    QTimer::singleShot(0, this, [this, next] {
        Fill();
        EditRow(next);
    });
}

void TFrmEntries::EditRow(int Row)
{
    // Guards against -1 and against rows that a refill removed.
    if (Row < 0 || Row >= grdEntries->rowCount())
        return;
    // The current cell is set quietly and Show is forwarded once below, rather than a second time
    // through currentCellChanged.
    FFilling = true;
    grdEntries->setCurrentCell(Row, TBidderEntryList::ecValue);
    FFilling = false;
    FFrame.Forward([this, Row] { FList->Show(Row); });
    grdEntries->setFocus(Qt::OtherFocusReason);
    grdEntries->editItem(grdEntries->item(Row, TBidderEntryList::ecValue));
}

void ShowEntriesDialog(TFrmEditor& Frame)
{
    // exec blocks until the dialog closes; the dialog and its entry list are destroyed when this
    // function returns.
    TFrmEntries dialog(Frame);
    dialog.exec();
}
