#pragma once

// "Angaben im Text": the bidder's entries of the LV in one table (OZ, caption,
// entry). Typing into the entry column and Enter fill the entry through the
// core's entry list and move to the next open one; every entry is one undo
// step of the main window.

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TBidderEntryList;
class TFrmEditor;

class TFrmEntries : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEntries(TFrmEditor& AFrame);
    ~TFrmEntries() override;

    // Rebuilds the table and the status line from the core.
    void Fill();

    QTableWidget* grdEntries = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnClose = nullptr;

private:
    TFrmEditor& FFrame;
    std::unique_ptr<TBidderEntryList> FList;
    bool FFilling = false;

    void EntryChanged(QTableWidgetItem* Item);
    // Puts the cursor on the entry cell of Row and opens its editor.
    void EditRow(int Row);
};

// Shows the dialog modally over the main window.
void ShowEntriesDialog(TFrmEditor& Frame);
