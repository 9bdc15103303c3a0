// The Qt host's dialogs: the core's filter lists in Qt's form, and the file
// dialog's answer (path, extension, filter selected at confirmation).

#include "GuiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Qt Test fixture for TQtEditorHost; QTest::qExec runs each private slot, and runs a slot that has
// a _data twin once for every row that twin adds.
class TestQtEditorHost : public QObject {
    Q_OBJECT
private slots:
    void nameFilters_data();
    void nameFilters();
    void saveDialogGivesTheExtensionOfTheFilterChosen_data();
    void saveDialogGivesTheExtensionOfTheFilterChosen();
    void openDialogListsGaebFilesInAnyCase();
    void messageBoxHasTheButtonsDefaultAndEscape();
    void choiceListGivesTheTicksTheUserLeft();
};

// Each row pairs a core filter string of alternating description|pattern fields with the Qt name
// filters expected. The description is kept verbatim even if it already holds a bracketed pattern,
// so "(*.p83)" follows "(*.P83)". Semicolon-separated patterns become space-separated inside one
// pair of brackets, and an empty string gives no filters.
void TestQtEditorHost::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("pdf") << "PDF-Dokument|*.pdf" << QStringList{"PDF-Dokument (*.pdf)"};
    QTest::newRow("two entries") << "GAEB 2000 (*.P83)|*.p83|GAEB DA XML (*.X83)|*.x83"
                                 << QStringList{"GAEB 2000 (*.P83) (*.p83)", "GAEB DA XML (*.X83) (*.x83)"};
    QTest::newRow("pattern list") << "GAEB-Dateien|*.p81;*.x81;*.xml|Alle Dateien|*.*"
                                  << QStringList{"GAEB-Dateien (*.p81 *.x81 *.xml)", "Alle Dateien (*.*)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestQtEditorHost::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    // The filter goes in as a UTF-16 string, the core's form, and must come out as the QStringList
    // that Qt's file dialog takes.
    QCOMPARE(TQtEditorHost::QtNameFilters(filter.toStdU16String()), expected);
}

// Each row types a name, picks a filter by index and gives the file name expected back. A bare
// "Angebot" gets the chosen filter's extension in upper case, ".P84" for index 0 and ".X84" for
// index 1, although the patterns are lower case; a typed ".txt" is kept.
void TestQtEditorHost::saveDialogGivesTheExtensionOfTheFilterChosen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("expectedName");
    QTest::newRow("first filter") << "Angebot" << 0 << "Angebot.P84";
    QTest::newRow("second filter") << "Angebot" << 1 << "Angebot.X84";
    QTest::newRow("own extension stays") << "Angebot.txt" << 0 << "Angebot.txt";
}

void TestQtEditorHost::saveDialogGivesTheExtensionOfTheFilterChosen()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, expectedName);
    // The start directory is a fresh temporary folder, so the directory check and the expected
    // path do not depend on the working directory.
    QTemporaryDir dir;
    TQtEditorHost host;
    TFileDialogRequest r;
    r.Save = true;
    r.Title = u"Angebotsdatei (DA 84) exportieren";
    r.Filter = u"GAEB 2000 Angebot (*.P84)|*.p84|GAEB DA XML Angebot (*.X84)|*.x84";
    r.StartDir = dir.path().toStdString();
    r.ProposedName = u"Rohbau.P84";
    r.OverwritePrompt = true;
    // The callback gets the modal dialog that ShowFileDialog opens and drives it to its end;
    // ShowFileDialog returns only after the dialog closes.
    OnModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Angebotsdatei (DA 84) exportieren"));
        QCOMPARE(dlg->directory().absolutePath(), QDir(dir.path()).absolutePath());
        // "fileNameEdit" and "fileTypeCombo" are object names inside Qt's own widget-based
        // QFileDialog; findChild finds them only when the host does not use a native platform
        // dialog.
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Rohbau.P84"));
        auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        // The combo shows the description alone, without the pattern that QtNameFilters appends
        // for this kind of entry.
        QCOMPARE(types->itemText(0), QStringLiteral("GAEB 2000 Angebot (*.P84)"));
        QCOMPARE(types->currentIndex(), 0);
        // Each Down key press moves the selection one entry, as a user would: filter 1 presses
        // once and reaches index 1, while filter 0 presses none.
        types->setFocus();
        for (int i = 0; i < filter; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(types->currentIndex(), filter);
        name->setText(typed);
        // Return in the name field confirms the dialog, so the result must reflect the filter that
        // is current at this moment.
        QTest::keyClick(name, Qt::Key_Return);
    });
    const TFileDialogResult result = host.ShowFileDialog(r);
    QVERIFY(result.Accepted);
    // QDir::filePath joins the expected name to the temporary folder; the "second filter" row
    // expects <dir>/Angebot.X84.
    QCOMPARE(QString::fromStdString(result.Path), QDir(dir.path()).filePath(expectedName));
    // SelectedFilter is the zero-based index of the filter at confirmation, the same number as the
    // Down presses.
    QCOMPARE(result.SelectedFilter, filter);
}

// The folder holds two .p83 files whose extensions differ only in case, plus a .txt file. Under
// the active "*.p83" filter the dialog must list both .p83 files and hide the .txt, so matching
// ignores case.
void TestQtEditorHost::openDialogListsGaebFilesInAnyCase()
{
    QTemporaryDir dir;
    for (const char* name : {"A.P83", "b.p83", "c.txt"}) {
        QFile file(QDir(dir.path()).filePath(QString::fromUtf8(name)));
        // Opening WriteOnly creates an empty file, and QFile closes it when the loop body ends.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    TQtEditorHost host;
    TFileDialogRequest r;
    r.Title = u"GAEB-Datei öffnen";
    r.Filter = u"GAEB 2000|*.p83|Alle Dateien|*.*";
    r.StartDir = dir.path().toStdString();
    r.MustExist = true;
    QStringList shown;
    OnModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dlg);
        auto* model = dlg->findChild<QFileSystemModel*>();
        QVERIFY(model);
        const QModelIndex root = model->index(dir.path());
        // QFileSystemModel fills its rows asynchronously, so QTRY_COMPARE polls until the two
        // matches appear instead of reading the count once.
        QTRY_COMPARE(model->rowCount(root), 2);
        for (int i = 0; i < model->rowCount(root); ++i)
            shown << model->index(i, 0, root).data().toString();
        // Rejecting the dialog makes ShowFileDialog report Accepted as false, which is checked
        // below.
        dlg->reject();
    });
    QVERIFY(!host.ShowFileDialog(r).Accepted);
    // Sorted because the model's row order is not fixed.
    shown.sort();
    QCOMPARE(shown, (QStringList{"A.P83", "b.p83"}));
}

// A Yes/No confirmation with No as default: the box needs a title derived from the type, German
// button texts and No as default, and Escape must answer No.
void TestQtEditorHost::messageBoxHasTheButtonsDefaultAndEscape()
{
    TQtEditorHost host;
    TMessageRequest r{TDlgType::Confirmation, u"„01 Erdarbeiten“ löschen?", {TDlgButton::Yes, TDlgButton::No},
                      TDlgButton::No};
    OnModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("„01 Erdarbeiten“ löschen?"));
        // The request carries no title, so "Bestätigung" comes from TDlgType::Confirmation.
        QCOMPARE(box->windowTitle(), QStringLiteral("Bestätigung"));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        // The ampersand marks the mnemonic, so Alt+J presses Yes.
        QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(host.ShowMessage(r), TDlgButton::No);
    // Enter takes the default.
    r.Default = TDlgButton::Yes;
    // Return presses the default button, so changing only r.Default switches the answer to Yes;
    // the same host shows the second box.
    OnModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    QCOMPARE(host.ShowMessage(r), TDlgButton::Yes);
}

void TestQtEditorHost::choiceListGivesTheTicksTheUserLeft()
{
    TQtEditorHost host;
    TChoiceRequest r;
    r.Title = u"Preise: geändert, bitte prüfen";
    r.Prompt = u"Angehakte Preise werden übernommen.";
    r.Items = {u"01.0010  4,85 €", u"01.0020  12,40 €"};
    // Ticked matches Items by index; only the second item starts checked.
    r.Ticked = {false, true};
    r.AcceptLabel = u"Preise übernehmen";
    OnModal([&](QWidget* modal) {
        QCOMPARE(modal->windowTitle(), QStringLiteral("Preise: geändert, bitte prüfen"));
        auto* list = modal->findChild<QListWidget*>();
        QVERIFY(list);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->checkState(), Qt::Checked);
        // Both ticks are flipped, so the result differs from r.Ticked and must come from the list
        // the user edited.
        list->item(0)->setCheckState(Qt::Checked);
        list->item(1)->setCheckState(Qt::Unchecked);
        // The accept button is found by its text, r.AcceptLabel, and clicked.
        for (auto* b : modal->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Preise übernehmen"))
                b->click();
    });
    const auto ticks = host.AskChoices(r);
    QVERIFY(ticks.has_value());
    // The ticks come back in item order: the first is now true and the second false.
    QCOMPARE(*ticks, (std::vector<bool>{true, false}));
    // Escape cancels: nothing is taken.
    OnModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // Escape gives an empty optional rather than the unchanged ticks.
    QVERIFY(!host.AskChoices(r).has_value());
}

// Runs every slot of the fixture with the process arguments and returns qExec's result, which is 0
// when every test passes.
int RunQtEditorHostTests(int argc, char** argv)
{
    TestQtEditorHost t;
    return QTest::qExec(&t, argc, argv);
}

#include "QtEditorHost_test.moc"
