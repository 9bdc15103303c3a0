// The editor window driven with real key and mouse events under Qt's
// offscreen platform: what the user sees after each step is what the core
// decided, and the controls stay in step with each other.

#include "GuiTestSupport.h"

#include "app/EditorCore.h"
#include "gui/FrmBieter.h"
#include "gui/FrmChecks.h"
#include "gui/LangtextView.h"
#include "gui/LvTableModel.h"
#include "gui/LvTableView.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

namespace {

// Rows of samples/Rohbau_Kita.P83: the preliminary remarks, then the tree.
constexpr int RowCount = 18;
constexpr int RowOberboden = 3;   // 01.01.0010, 450 m²
constexpr int RowAushub = 4;      // 01.01.0020, the next position

// Window title after a clean open; once the document changes, the title carries " *" after the
// file name instead, as the price test checks.
const QString Caption = QStringLiteral("Rohbau_Kita.P83 – Brisolt Editor");

// QString::fromStdU16String takes a std::u16string, so the view is first copied into one; the
// tests use this to compare the host's recorded texts with Qt strings.
QString Text(std::u16string_view S)
{
    return QString::fromStdU16String(std::u16string(S));
}

} // namespace

// QTest runs each private slot as one test function, in the order declared here; every test except
// the language check builds its own TWindowFixture, so no window, settings or host answers carry
// over from one test to the next.
class TestFrmEditor : public QObject {
    Q_OBJECT
private slots:
    void startOpensTheFileOfTheCommandLine();
    void startWithoutAnExistingFileShowsTheOpenDialog();
    void typedPriceUpdatesCellTotalsAndMovesToTheNextPrice();
    void escapeCancelsTheEdit();
    void undoAndRedoOfAPriceByKeyboard();
    void editModeStaysInStepAcrossShortcutMenuAndCheckBox();
    void longTextTypingReachesTheDocumentAndUndoRestoresIt();
    void bidderDialogRefusesBlankNameAndStoresTrimmedValues();
    void bidderDialogCancelledWithEscapeChangesNothing();
    void closingWithUnsavedChangesAsks();
    void droppedFileOpensAfterTheQuestion();
    void findBarSelectsMatchesAndReportsNone();
    void checkBidListsFindingsAndEnterGoesToThePosition();
    void vatRateIsCommittedOnEnter();
    void openCellIsCommittedBeforeSaveAndClose();
    void openingPutsTheKeyboardOnTheFirstPrice();
    void windowKeysWinOverTheVatBox();
    void smallWindowShowsEveryEditButtonAndTheTotals();
    void unexpectedErrorIsShownAndTheWindowGoesOn();
    void descriptionColumnStretchesOnlyAboveItsMinimum();
    void screenReaderReadsWhatThePaintShows();
    void tableModelPassesQtsModelChecks();
    void qtTextsAreGerman();
};

// With the sample's path as the only argument, the file opens on start without any dialog: the
// grid is filled and the status line names the file and its GAEB exchange phase.
void TestFrmEditor::startOpensTheFileOfTheCommandLine()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.windowTitle(), Caption);
    QVERIFY(w.lblFile->text().startsWith(QStringLiteral("Rohbau_Kita.P83  ·  LV ")));
    QVERIFY(w.lblFile->text().endsWith(QStringLiteral("GAEB 2000, DA 83 – Angebotsaufforderung")));
    QVERIFY(!w.lblOpen->isVisible());
    QCOMPARE(w.GridModel->rowCount(), RowCount);
    QCOMPARE(CellText(w, 0, 1), QStringLiteral("Vorbemerkungen"));
    QCOMPARE(CellText(w, 1, 0), QStringLiteral("01"));
    QCOMPARE(CellText(w, 1, 1), QStringLiteral("Erdarbeiten"));
    QCOMPARE(CellText(w, RowOberboden, 0), QStringLiteral("01.01.0010"));
    QCOMPARE(CellText(w, RowOberboden, 2), QStringLiteral("450,000"));
    QCOMPARE(CellText(w, RowOberboden, 3), QStringLiteral("m²"));
    QCOMPARE(CellText(w, 5, 5), QStringLiteral("nur EP"));
    // The sample arrives unpriced, so both totals are zero; the gross line also counts the
    // positions still lacking a unit price, here 10.
    QCOMPARE(w.lblNetto->text(), QStringLiteral("Netto: 0,00 €"));
    QCOMPARE(w.lblBrutto->text(), QStringLiteral("Brutto: 0,00 €   (10 ohne EP)"));
    QCOMPARE(w.edtUSt->text(), QStringLiteral("19"));
    // Outside edit mode only the price cells of positions take input.
    QVERIFY(w.GridModel->index(RowOberboden, 4).flags() & Qt::ItemIsEditable);
    QVERIFY(!(w.GridModel->index(RowOberboden, 1).flags() & Qt::ItemIsEditable));
    QVERIFY(!(w.GridModel->index(1, 4).flags() & Qt::ItemIsEditable));
    // The host recorded no file request, which proves the open dialog was never shown.
    QVERIFY(f.Host.FileRequests.empty());
}

void TestFrmEditor::startWithoutAnExistingFileShowsTheOpenDialog()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({"/nicht/vorhanden.P83"});
    // QTRY_COMPARE waits because the dialog is asked for from the event loop after start, not
    // inside Start itself.
    QTRY_COMPARE(f.Host.FileRequests.size(), size_t(1));
    QCOMPARE(Text(f.Host.FileRequests[0].Title), QStringLiteral("GAEB-Datei öffnen"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Brisolt Editor"));
    QCOMPARE(w.lblFile->text(), QStringLiteral("Keine Datei geöffnet"));
    QVERIFY(w.lblOpen->isVisible());
    QCOMPARE(w.GridModel->rowCount(), 0);
    // The start timer has fired and stopped, so it cannot ask for a file a second time.
    QVERIFY(!w.tmrStart->isActive());
}

void TestFrmEditor::typedPriceUpdatesCellTotalsAndMovesToTheNextPrice()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    // The price is typed in German notation, where the dot groups thousands and the comma marks
    // decimals, so it means 1234.50; the line total is 450 × 1234.50 = 555,525.00, the VAT 19 % of
    // that = 105,549.75, and the gross total 661,074.75.
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("1.234,5"), Qt::Key_Return);
    QTRY_COMPARE(CellText(w, RowOberboden, 4), QStringLiteral("1.234,50"));
    QCOMPARE(CellText(w, RowOberboden, 5), QStringLiteral("555.525,00"));
    // Row 1 is the range "01"; its total column shows the sum of its priced positions, here the
    // single one.
    QCOMPARE(CellText(w, 1, 5), QStringLiteral("555.525,00")); // the range's sum
    QCOMPARE(w.lblNetto->text(), QStringLiteral("Netto: 555.525,00 €"));
    QCOMPARE(w.lblUSt->text(), QStringLiteral("% = 105.549,75 €"));
    // With one position priced, the count of positions without a unit price drops from 10 to 9.
    QCOMPARE(w.lblBrutto->text(), QStringLiteral("Brutto: 661.074,75 €   (9 ohne EP)"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Rohbau_Kita.P83 * – Brisolt Editor"));
    // The keyboard is on the next position's price, ready for the next price.
    QTRY_COMPARE(w.Grid->currentIndex(), w.GridModel->index(RowAushub, 4));
    QVERIFY(w.Grid->hasFocus());
    QVERIFY(!w.Grid->Editing());
    QCOMPARE(w.lblDetailHead->text(), QStringLiteral("01.01.0020   Baugrubenaushub Bodenklasse 3-5"));

    // The first digit on a price cell replaces its text.
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("7"), Qt::Key_Return);
    QTRY_COMPARE(CellText(w, RowOberboden, 4), QStringLiteral("7,00"));
    // Text that is no price keeps its editor open and says why; Esc drops it.
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("5.120"), Qt::Key_Return);
    QVERIFY(w.Grid->Editing());
    QCOMPARE(w.Grid->currentIndex(), w.GridModel->index(RowOberboden, 4));
    QVERIFY(w.lblCellError->isVisible());
    QVERIFY2(w.lblCellError->text().contains(QStringLiteral("5120 oder 5,12?")), qPrintable(w.lblCellError->text()));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("5.120"));
    QTest::keyClick(editor, Qt::Key_Tab); // Tab does not leave a refused text either
    QVERIFY(w.Grid->Editing());
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!w.Grid->Editing());
    QVERIFY(!w.lblCellError->isVisible());
    // Escape drops the refused text, so the cell keeps the 7,00 stored before.
    QCOMPARE(CellText(w, RowOberboden, 4), QStringLiteral("7,00"));
}

void TestFrmEditor::escapeCancelsTheEdit()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    // Escape after typing leaves the price empty and the document unmodified; the current cell
    // stays where the typing happened.
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("99"), Qt::Key_Escape);
    QTRY_VERIFY(!w.Grid->Editing());
    QCOMPARE(CellText(w, RowOberboden, 4), QString());
    QCOMPARE(w.windowTitle(), Caption);
    QCOMPARE(w.Grid->currentIndex(), w.GridModel->index(RowOberboden, 4));
}

void TestFrmEditor::undoAndRedoOfAPriceByKeyboard()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    QVERIFY(!w.miUndo->isEnabled());
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("12,5"), Qt::Key_Return);
    QTRY_COMPARE(CellText(w, RowOberboden, 4), QStringLiteral("12,50"));
    QVERIFY(w.miUndo->isEnabled());
    // The undo action's text names the command and its position; the ampersand is removed because
    // it only marks the menu's Alt letter.
    QCOMPARE(w.miUndo->text().remove(QLatin1Char('&')), QStringLiteral("Rückgängig: EP 01.01.0010"));

    QTest::keyClick(w.Grid, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(CellText(w, RowOberboden, 4), QString());
    QCOMPARE(CellText(w, RowOberboden, 5), QString());
    QCOMPARE(w.lblNetto->text(), QStringLiteral("Netto: 0,00 €"));
    // Undo back to the state at open clears the modified mark, so the title loses its asterisk and
    // the undo text falls back to the plain word.
    QCOMPARE(w.windowTitle(), Caption); // back at the state of the open
    QVERIFY(!w.miUndo->isEnabled());
    QCOMPARE(w.miUndo->text().remove(QLatin1Char('&')), QStringLiteral("Rückgängig"));
    QVERIFY(w.miRedo->isEnabled());

    // Redo answers to both Ctrl+Shift+Z and Ctrl+Y; the second undo in between returns the cell to
    // empty so that Ctrl+Y has something to redo.
    QTest::keyClick(w.Grid, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(CellText(w, RowOberboden, 4), QStringLiteral("12,50"));
    QTest::keyClick(w.Grid, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(CellText(w, RowOberboden, 4), QString());
    QTest::keyClick(w.Grid, Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE(CellText(w, RowOberboden, 4), QStringLiteral("12,50"));
}

void TestFrmEditor::editModeStaysInStepAcrossShortcutMenuAndCheckBox()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    // Checks the five places that show edit mode at once: the core's flag, the check box, the menu
    // action, the visibility of the editing buttons and whether the description cell is editable.
    const auto expectMode = [&](bool On) {
        QCOMPARE(w.Core().EditMode(), On);
        QCOMPARE(w.chkEdit->isChecked(), On);
        QCOMPARE(w.miEdit->isChecked(), On);
        for (QPushButton* b : {w.btnAddPos, w.btnAddTitle, w.btnDelete, w.btnUp, w.btnDown})
            QCOMPARE(b->isVisible(), On);
        QCOMPARE(bool(w.GridModel->index(RowOberboden, 1).flags() & Qt::ItemIsEditable), On);
    };
    expectMode(false);
    QTest::keyClick(w.Grid, Qt::Key_B, Qt::ControlModifier);
    expectMode(true);
    w.miEdit->trigger();
    expectMode(false);
    // The click lands 8 pixels from the left edge, at half height, on the box itself rather than
    // on its label text.
    QTest::mouseClick(w.chkEdit, Qt::LeftButton, {}, QPoint(8, w.chkEdit->height() / 2));
    expectMode(true);
    QTest::keyClick(w.Grid, Qt::Key_B, Qt::ControlModifier);
    expectMode(false);
    // The editing buttons follow the check box at the end of the toolbar.
    w.chkEdit->click();
    QVERIFY(w.btnAddPos->x() > w.chkEdit->x());
    QVERIFY(w.btnDown->x() > w.btnUp->x());
}

void TestFrmEditor::longTextTypingReachesTheDocumentAndUndoRestoresIt()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    // Typing nothing and pressing Escape only makes the position's row current, so that the
    // long-text view shows its text.
    TypeIntoCell(w, RowOberboden, 4, QString(), Qt::Key_Escape); // selects the row
    // The long text takes typing only while edit mode is on.
    QVERIFY(w.memoLang->isReadOnly());
    w.chkEdit->click();
    QVERIFY(!w.memoLang->isReadOnly());
    const QString before = w.memoLang->toPlainText();
    w.memoLang->setFocus();
    w.memoLang->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.memoLang, QStringLiteral(" XY"));
    QCOMPARE(w.memoLang->toPlainText(), before + QStringLiteral(" XY"));
    // Were each keystroke written back into the box, the cursor would jump away from where the
    // user is typing; it stays at the end.
    QVERIFY(w.memoLang->textCursor().atEnd()); // typing is not written back over itself
    QVERIFY(w.windowTitle().contains(QStringLiteral(" *")));

    // The long text's undo runs through the document, so the text and the unmodified title both
    // return to their state at open.
    QTest::keyClick(w.memoLang, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(w.memoLang->toPlainText(), before);
    QCOMPARE(w.windowTitle(), Caption);
}

void TestFrmEditor::bidderDialogRefusesBlankNameAndStoresTrimmedValues()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    bool checked = false;
    // The handler has to be set before the click, because the dialog runs its modal loop inside
    // that click; the flag afterwards proves the handler ran.
    OnModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<TfrmBieter*>(modal);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Bieterangaben"));
        QCOMPARE(dlg->size(), QSize(TfrmBieter::ClientWidth, TfrmBieter::ClientHeight));
        QCOMPARE(dlg->lblHint->text(), QStringLiteral("Diese Angaben stehen als Bieter in der Angebotsdatei (DA 84)."));
        QCOMPARE(QApplication::focusWidget(), dlg->FEdits[0]);
        // A name of spaces only counts as blank; Return fires the default button, which is refused
        // with one message while the dialog stays open.
        QTest::keyClicks(dlg->FEdits[0], QStringLiteral("   "));
        QTest::keyClick(dlg->FEdits[0], Qt::Key_Return); // the default button
        QCOMPARE(f.Host.Messages.size(), size_t(1));
        QCOMPARE(Text(f.Host.Messages[0].Text), QStringLiteral("Bitte mindestens den Firmennamen angeben."));
        QVERIFY(dlg->isVisible());
        // Spaces around the name, the street and the tab before the postcode are all trimmed away
        // before the values are stored.
        dlg->FEdits[0]->setText(QStringLiteral("  Muster Bau GmbH  "));
        QTest::keyClicks(dlg->FEdits[2], QStringLiteral(" Am Ring 5 "));
        QTest::keyClicks(dlg->FEdits[3], QStringLiteral("\t12345"));
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        checked = true;
    });
    // The button is found by its visible text, with the ampersand of its Alt letter removed.
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Bieterangaben …")) {
            QTest::mouseClick(b, Qt::LeftButton);
            break;
        }
    QVERIFY(checked);
    QCOMPARE(Text(f.Settings->BieterName1), QStringLiteral("Muster Bau GmbH"));
    QCOMPARE(Text(f.Settings->BieterStrasse), QStringLiteral("Am Ring 5"));
    QCOMPARE(Text(f.Settings->BieterPLZ), QStringLiteral("12345"));
    // A second settings object reads the same file, which proves the name was written to disk and
    // not only kept in memory.
    TAppSettings reread(f.Settings->FileName());
    reread.Load();
    QCOMPARE(Text(reread.BieterName1), QStringLiteral("Muster Bau GmbH"));
}

void TestFrmEditor::bidderDialogCancelledWithEscapeChangesNothing()
{
    TWindowFixture f;
    f.Settings->BieterName1 = u"Alt GmbH";
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_VERIFY(w.Core().Document());
    // The open has already written the settings file, so its bytes before the dialog can be
    // compared with its bytes after.
    QFile file(QString::fromStdString(f.Settings->FileName()));
    QVERIFY(file.open(QIODevice::ReadOnly)); // written by the open (the last folder)
    const QByteArray before = file.readAll();
    file.close();
    OnModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<TfrmBieter*>(modal);
        QVERIFY(dlg);
        QCOMPARE(dlg->FEdits[0]->text(), QStringLiteral("Alt GmbH"));
        dlg->FEdits[0]->setText(QStringLiteral("Neu GmbH"));
        // Escape cancels the dialog, so the edited name never reaches the settings and the file
        // keeps its bytes.
        QTest::keyClick(dlg->FEdits[0], Qt::Key_Escape);
    });
    w.Forward([&] { w.Core().CmdBidder(); });
    QCOMPARE(Text(f.Settings->BieterName1), QStringLiteral("Alt GmbH"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestFrmEditor::closingWithUnsavedChangesAsks()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("3"), Qt::Key_Return);
    QTRY_COMPARE(CellText(w, RowOberboden, 4), QStringLiteral("3,00"));

    // The host's queued answers stand for the user's button presses in the next message boxes, one
    // answer per question.
    f.Host.Answers = {TDlgButton::Cancel};
    // Cancel in the save question makes close() return false and keeps the window open.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(f.Host.Messages.size(), size_t(1));
    const TMessageRequest& q = f.Host.Messages[0];
    QCOMPARE(Text(q.Text),
             QStringLiteral("Die Änderungen an „Rohbau_Kita.P83“ sind noch nicht gespeichert. Jetzt speichern?"));
    QCOMPARE(q.Type, TDlgType::Confirmation);
    // The question offers Yes, No and Cancel, in that order, with Yes as the default.
    QCOMPARE(q.Buttons, (std::vector<TDlgButton>{TDlgButton::Yes, TDlgButton::No, TDlgButton::Cancel}));
    QCOMPARE(q.Default, TDlgButton::Yes);

    // "Beenden" asks the same; No drops the changes and closes.
    f.Host.Answers = {TDlgButton::No};
    // Every menu is searched for the "Beenden" action; answering No closes the window without
    // saving, after a second question.
    for (QAction* menu : w.menuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Beenden"))
                a->trigger();
    QCOMPARE(f.Host.Messages.size(), size_t(2));
    QVERIFY(!w.isVisible());
}

void TestFrmEditor::droppedFileOpensAfterTheQuestion()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("3"), Qt::Key_Return);
    QTRY_VERIFY(w.Core().Modified());

    QMimeData data;
    // Two files are dropped at once; the test then checks that only the first of them opens.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(f.Sample("Neubau_Kita.X83"))),
                  QUrl::fromLocalFile(QString::fromStdString(f.Sample("Rohbau_Kita.P83")))});
    const auto drop = [&] {
        const QPoint at = w.Grid->mapTo(&w, w.Grid->rect().center());
        // The drag has to be accepted on entry, and as a copy, even though the source also offers
        // a move.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent dropEvent(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &dropEvent);
        QVERIFY(dropEvent.isAccepted());
    };
    // Cancel keeps the changed document.
    f.Host.Answers = {TDlgButton::Cancel};
    drop();
    // The drop asks the save question first; Cancel leaves the changed price in place.
    QTRY_COMPARE(f.Host.Messages.size(), size_t(1));
    QCOMPARE(CellText(w, RowOberboden, 4), QStringLiteral("3,00"));
    // No drops it; only the first file opens.
    f.Host.Answers = {TDlgButton::No};
    drop();
    QTRY_COMPARE(w.windowTitle(), QStringLiteral("Neubau_Kita.X83 – Brisolt Editor"));
    // The new file's rows come from the core, so the model's count must match the core's count.
    QCOMPARE(w.GridModel->rowCount(), w.Core().RowCount());
    QCOMPARE(f.Host.Messages.size(), size_t(2));
}

void TestFrmEditor::findBarSelectsMatchesAndReportsNone()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    QVERIFY(w.pnlFind->isHidden());
    // Ctrl+F shows the find bar and puts the keyboard in its box.
    QTest::keyClick(w.Grid, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w.pnlFind->isVisible());
    QCOMPARE(QApplication::focusWidget(), w.edtFind);
    QCOMPARE(w.edtFind->accessibleName(), QStringLiteral("Suchen"));

    QTest::keyClicks(w.edtFind, QStringLiteral("BODENPLATTE"));
    QTest::keyClick(w.edtFind, Qt::Key_Return);
    // The first match for the query is position 02.01.0020; F3 moves on to the next match,
    // 02.01.0020A, and Shift+F3 goes back.
    QCOMPARE(CellText(w, w.Grid->currentIndex().row(), 0), QStringLiteral("02.01.0020"));
    QTest::keyClick(w.edtFind, Qt::Key_F3);
    QCOMPARE(CellText(w, w.Grid->currentIndex().row(), 0), QStringLiteral("02.01.0020A"));
    QTest::keyClick(w.edtFind, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(CellText(w, w.Grid->currentIndex().row(), 0), QStringLiteral("02.01.0020"));
    QCOMPARE(w.lblFindStatus->text(), QString());
    // The keyboard stays in the find box after each jump, so F3 can be pressed again straight
    // away.
    QCOMPARE(QApplication::focusWidget(), w.edtFind);

    w.edtFind->setText(QStringLiteral("Dachziegel"));
    QTest::keyClick(w.edtFind, Qt::Key_Return);
    // A query with no match is reported in the status label rather than in a message box.
    QCOMPARE(w.lblFindStatus->text(), QStringLiteral("Nicht gefunden"));
    // Escape hides the find bar and gives the keyboard back to the table.
    QTest::keyClick(w.edtFind, Qt::Key_Escape);
    QVERIFY(w.pnlFind->isHidden());
    QVERIFY(w.Grid->hasFocus());
}

void TestFrmEditor::checkBidListsFindingsAndEnterGoesToThePosition()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    QVERIFY(w.dckChecks->isHidden());
    // The "Angebot prüfen" action is looked up inside the "Angebot" menu and triggered as a click
    // on it would.
    for (QAction* menu : w.menuBar()->actions())
        if (menu->text().remove(QLatin1Char('&')) == QStringLiteral("Angebot"))
            for (QAction* a : menu->menu()->actions())
                if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Angebot prüfen"))
                    a->trigger();
    QVERIFY(w.dckChecks->isVisible());
    // The unpriced tender: no price at all and no bidder are Fehler, listed first.
    QVERIFY(w.dckChecks->lblSummary->text().startsWith(QStringLiteral("Angebot Rohbau_Kita.P84: 2 Fehler, ")));
    QTreeWidget* list = w.dckChecks->lstFindings;
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Fehler"));
    // Finds the finding listed for position 01.01.0020; column 1 holds the position number, and a
    // row still at -1 means no finding was listed for it.
    int row = -1;
    for (int r = 0; r < list->topLevelItemCount() && row < 0; ++r)
        if (list->topLevelItem(r)->text(1) == QStringLiteral("01.01.0020"))
            row = r;
    QVERIFY(row >= 0);
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(row));
    // Enter on a finding makes that position's row current in the table and moves the keyboard
    // there.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(w.Grid->currentIndex().row(), RowAushub);
    QVERIFY(w.Grid->hasFocus());
}

void TestFrmEditor::vatRateIsCommittedOnEnter()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    // A price of 100 on 450 m² gives 45,000.00 net.
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("100"), Qt::Key_Return);
    QTRY_COMPARE(w.lblNetto->text(), QStringLiteral("Netto: 45.000,00 €"));
    w.edtUSt->setFocus();
    w.edtUSt->selectAll();
    QTest::keyClicks(w.edtUSt, QStringLiteral("7,5"));
    // Typing alone changes nothing: the VAT label still shows 19 % of 45,000 = 8,550.00.
    QCOMPARE(w.lblUSt->text(), QStringLiteral("% = 8.550,00 €")); // nothing before the commit
    QTest::keyClick(w.edtUSt, Qt::Key_Return);
    // After Return the rate 7.5 % gives 45,000 × 0.075 = 3,375.00, and the settings keep 7.5 as
    // the new rate.
    QCOMPARE(w.lblUSt->text(), QStringLiteral("% = 3.375,00 €"));
    QCOMPARE(f.Settings->UStSatz, 7.5);
    QCOMPARE(w.edtUSt->text(), QStringLiteral("7,5"));
    QVERIFY(w.Grid->hasFocus()); // Enter gives the keyboard back to the table
}

void TestFrmEditor::openCellIsCommittedBeforeSaveAndClose()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    // A price typed, not confirmed, then Ctrl+S.
    const QString target = QDir(f.Dir.path()).filePath(QStringLiteral("Gespeichert.P83"));
    // The queued file answer is what the save-as dialog will return, naming a file in the
    // fixture's folder.
    f.Host.Files.push_back({true, target.toStdString(), 0});
    // A key of 0 ends the typing without a key press, so the cell editor stays open with "42" in
    // it.
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("42"), 0);
    QVERIFY(w.Grid->Editing());
    // Ctrl+S is sent to the open cell editor; the price is committed first, so the saved file
    // already contains 42,00 and the document is no longer marked as modified.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(!w.Grid->Editing());
    QCOMPARE(CellText(w, RowOberboden, 4), QStringLiteral("42,00"));
    QVERIFY(!w.Core().Modified());
    QVERIFY(!w.windowTitle().contains(QLatin1Char('*')));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("42,00"));

    // Closing the window with a typed price asks about it instead of dropping it.
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("43"), 0);
    f.Host.Answers = {TDlgButton::Cancel};
    QVERIFY(!w.close());
    QCOMPARE(f.Host.Messages.size(), size_t(1));
    QVERIFY(Text(f.Host.Messages[0].Text).contains(QStringLiteral("nicht gespeichert")));
    QCOMPARE(CellText(w, RowOberboden, 4), QStringLiteral("43,00"));
}

void TestFrmEditor::openingPutsTheKeyboardOnTheFirstPrice()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    // After opening, the table has the keyboard and its current cell is the first price.
    QTRY_VERIFY(w.Grid->hasFocus());
    QCOMPARE(w.Grid->currentIndex(), w.GridModel->index(RowOberboden, 4));
    // From deep in one LV and with the keyboard in the VAT box, another LV
    // opens at its top, with the keys going to its first price.
    w.Grid->setCurrentIndex(w.GridModel->index(RowCount - 1, 1));
    w.edtUSt->setFocus();
    w.Forward([&] { w.Core().OpenFile(f.Sample("Neubau_Kita.X83")); });
    QTRY_VERIFY(w.Grid->hasFocus());
    // The expected cell is the first editable price row the core reports, searched from -1.
    const int first = w.Core().NextEditableRow(lcEP, -1);
    QCOMPARE(w.Grid->currentIndex(), w.GridModel->index(first, 4));
    // A digit typed straight away opens a cell editor, and the VAT box keeps its 19, so the key
    // did not go there.
    QTest::keyClicks(w.Grid, QStringLiteral("9"));
    QVERIFY(w.Grid->Editing());
    QCOMPARE(w.edtUSt->text(), QStringLiteral("19"));
    // Escape closes the editor so that the test ends without a pending edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

void TestFrmEditor::windowKeysWinOverTheVatBox()
{
    TWindowFixture f;
    // A bidder name is set beforehand so that the export is not stopped by a missing bidder.
    f.Settings->BieterName1 = u"Muster Bau GmbH";
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    w.edtUSt->setFocus();
    QTRY_VERIFY(w.edtUSt->hasFocus());
    // Ctrl+E is pressed while the VAT box has the keyboard; the window's action still runs instead
    // of the box swallowing the key.
    QTest::keyClick(w.edtUSt, Qt::Key_E, Qt::ControlModifier);
    // The bid export ran: it asks about the positions without a price (and is told No).
    QCOMPARE(f.Host.Messages.size(), size_t(1));
    QVERIFY2(Text(f.Host.Messages[0].Text).contains(QStringLiteral("keinen Einheitspreis")),
             qPrintable(Text(f.Host.Messages[0].Text)));
}

void TestFrmEditor::smallWindowShowsEveryEditButtonAndTheTotals()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    // 800 × 600 is the small size checked here; edit mode adds the editing buttons to the toolbar.
    w.resize(800, 600);
    w.Forward([&] { w.Core().ToggleEditMode(); });
    QTRY_COMPARE(w.size(), QSize(800, 600));
    QApplication::processEvents();
    const QRect inside = w.rect();
    // Each editing button and the check box must lie wholly inside the window; on failure the
    // message names the control and its right edge.
    for (QWidget* b : std::initializer_list<QWidget*>{w.btnAddPos, w.btnAddTitle, w.btnDelete, w.btnUp, w.btnDown, w.chkEdit}) {
        QVERIFY(b->isVisible());
        const QRect r(b->mapTo(&w, QPoint(0, 0)), b->size());
        QVERIFY2(inside.contains(r), qPrintable(b->accessibleName() + QLatin1Char(' ') + QString::number(r.right())));
    }
    // The check box's label is whole, the gross total too.
    QVERIFY(w.chkEdit->width() >= w.chkEdit->sizeHint().width());
    const QRect brutto(w.lblBrutto->mapTo(&w, QPoint(0, 0)), w.lblBrutto->size());
    QVERIFY(inside.contains(brutto));
    // The gross label is wide enough for its whole text, so no part of the total is cut off.
    QVERIFY(w.lblBrutto->width() >= w.lblBrutto->fontMetrics().horizontalAdvance(w.lblBrutto->text()));
    // The table keeps most of the height.
    QVERIFY2(w.Grid->height() > w.memoLang->height(), qPrintable(QString::number(w.Grid->height())));
}

void TestFrmEditor::unexpectedErrorIsShownAndTheWindowGoesOn()
{
    TWindowFixture f;
    // The host's file dialog throws when asked, and with no file argument the start asks for a
    // file.
    f.Host.ThrowFromFileDialog = true;
    TFrmEditor& w = f.Start({});
    // The start timer's open dialog failed inside an event handler.
    QTRY_COMPARE(f.Host.Messages.size(), size_t(1));
    QCOMPARE(f.Host.Messages[0].Type, TDlgType::Error);
    // The error message is the fixed lead text, a blank line and the thrown message.
    QCOMPARE(Text(f.Host.Messages[0].Text),
             QStringLiteral("Ein unerwarteter Fehler ist aufgetreten:\r\n\r\nDateiauswahl defekt"));
    QVERIFY(w.isVisible());
    // Once the dialog works again, Ctrl+O opens the sample, showing that the window keeps working
    // after the error.
    f.Host.ThrowFromFileDialog = false;
    f.Host.Files.push_back({true, f.Sample("Rohbau_Kita.P83"), 0});
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(w.windowTitle(), Caption);
}

void TestFrmEditor::descriptionColumnStretchesOnlyAboveItsMinimum()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    int others = 0;
    // Sums the widths of every column but the description.
    for (int c : {0, 2, 3, 4, 5})
        others += w.Grid->columnWidth(c);
    w.resize(1400, 820);
    // The description column gets the table width minus the other columns minus 30 pixels.
    QTRY_COMPARE(w.Grid->columnWidth(1), w.Grid->width() - others - 30);
    const int wide = w.Grid->columnWidth(1);
    // A table so narrow that the rule gives 200 or less keeps the width.
    w.Grid->resize(others + 30 + 200, w.Grid->height());
    QCOMPARE(w.Grid->columnWidth(1), wide);
    w.Grid->resize(others + 30 + 201, w.Grid->height());
    QCOMPARE(w.Grid->columnWidth(1), 201);
}

void TestFrmEditor::screenReaderReadsWhatThePaintShows()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    TypeIntoCell(w, RowOberboden, 4, QStringLiteral("12,5"), Qt::Key_Return);
    QTRY_COMPARE(CellText(w, RowOberboden, 4), QStringLiteral("12,50"));

    // The table exposes Qt's accessible table interface, so a screen reader can reach each cell.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.Grid);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Leistungsverzeichnis"));
    QCOMPARE(table->tableInterface()->rowCount(), RowCount);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(RowOberboden, 4);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("12,50"));
    // The cell total read out is 450 × 12.50 = 5,625.00, the same text the grid paints.
    QCOMPARE(table->tableInterface()->cellAt(RowOberboden, 5)->text(QAccessible::Name), QStringLiteral("5.625,00"));
    QCOMPARE(w.edtUSt->accessibleName(), QStringLiteral("USt-Satz in Prozent"));
    // The long text, shown read-only in the rich view, which alone carries the name.
    QCOMPARE(w.langView->accessibleName(), QStringLiteral("Langtext"));
    // The plain-text box has no accessible name, so only the rich view's "Langtext" is read out.
    QVERIFY(w.memoLang->accessibleName().isEmpty());
    QCOMPARE(QAccessible::queryAccessibleInterface(w.lblNetto)->text(QAccessible::Name),
             QStringLiteral("Netto: 5.625,00 €"));

    // Every command is an action with its key.
    QStringList keys;
    // Collects "text=shortcut" pairs; PortableText spells keys in English form (Ctrl, Shift, Ins,
    // Del), so the comparison does not depend on the language of the interface.
    for (QAction* menu : w.menuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            if (!a->shortcut().isEmpty())
                keys << a->text().remove(QLatin1Char('&')) + QLatin1Char('=') +
                            a->shortcut().toString(QKeySequence::PortableText);
    for (const char* k : {"Öffnen …=Ctrl+O", "Speichern=Ctrl+S", "Speichern unter …=Ctrl+Shift+S",
                          "Angebot exportieren (DA 84) …=Ctrl+E", "PDF erstellen …=Ctrl+P", "Beenden=Ctrl+Q",
                          "Bearbeitungsmodus=Ctrl+B", "Suchen …=Ctrl+F", "Weitersuchen=F3",
                          "Rückwärts suchen=Shift+F3", "Neue Position=Ins", "Löschen=Ctrl+Del"})
        QVERIFY2(keys.contains(QString::fromUtf8(k)), qPrintable(QString::fromUtf8(k) + QLatin1String(" in ") + keys.join(QLatin1String(", "))));
    // Every entry of every menu has its Alt letter.
    for (QAction* menu : w.menuBar()->actions()) {
        // Each menu title and every entry other than a separator has to carry an ampersand, the
        // mark of its Alt letter.
        QVERIFY2(menu->text().contains(QLatin1Char('&')), qPrintable(menu->text()));
        for (QAction* a : menu->menu()->actions())
            QVERIFY2(a->isSeparator() || a->text().contains(QLatin1Char('&')), qPrintable(a->text()));
    }
    // Redo has two shortcuts, in this order: Ctrl+Y, then Ctrl+Shift+Z.
    QCOMPARE(w.miRedo->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
}

void TestFrmEditor::tableModelPassesQtsModelChecks()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QTRY_COMPARE(w.GridModel->rowCount(), RowCount);
    // The tester watches the model for as long as it exists and reports every inconsistent row
    // insert or removal as a test failure.
    QAbstractItemModelTester tester(w.GridModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    w.chkEdit->click();
    w.Grid->setCurrentIndex(w.GridModel->index(RowOberboden, 1));
    // In edit mode a new position is inserted after the current one and numbered between 0010 and
    // 0020, as 01.01.0011, and the new row becomes current.
    w.Forward([&] { w.Core().NewPosition(); });
    QCOMPARE(w.GridModel->rowCount(), RowCount + 1);
    QCOMPARE(CellText(w, RowOberboden + 1, 0), QStringLiteral("01.01.0011"));
    QCOMPARE(w.Grid->currentIndex().row(), RowOberboden + 1);
    // Undo removes the inserted row again, so the tester also sees a removal.
    w.Forward([&] { w.Core().CmdUndo(); });
    QCOMPARE(w.GridModel->rowCount(), RowCount);
}

void TestFrmEditor::qtTextsAreGerman()
{
    // Qt's own button texts come out in German, and the default locale is German, which the comma
    // decimals in the expected texts above depend on.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QCOMPARE(QLocale().language(), QLocale::German);
}

// Runs every test slot of TestFrmEditor with the given command line and returns zero when all of
// them pass.
int RunFrmEditorTests(int argc, char** argv)
{
    TestFrmEditor t;
    return QTest::qExec(&t, argc, argv);
}

#include "FrmEditor_test.moc"
