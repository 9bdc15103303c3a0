// The dialog "Angaben im Text": typing an entry and Enter fill it and go to
// the next open one; each entry is one undo step of the window.

#include "gui/FrmEntries.h"

#include "GuiTestSupport.h"
#include "app/EditorCore.h"
#include "support/TestPaths.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>

class TestFrmEntries : public QObject {
    Q_OBJECT
private slots:
    void enterFillsTheEntryAndGoesToTheNextOpenOne();
};

void TestFrmEntries::enterFillsTheEntryAndGoesToTheNextOpenOne()
{
    TWindowFixture f;
    const QString copy = f.Dir.filePath(QStringLiteral("Tueren.X83"));
    QVERIFY(QFile::copy(QStringLiteral(BRISOLT_FIXTURES_DIR "/xml/TextComplements.X83"), copy));
    TFrmEditor& w = f.Start({copy.toStdString()});
    QTRY_VERIFY(w.Core().Document());
    QVERIFY(w.lblBrutto->text().endsWith(QStringLiteral("(3 Angaben offen)")));

    bool checked = false;
    OnModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<TFrmEntries*>(modal);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Angaben im Text"));
        QCOMPARE(dlg->grdEntries->rowCount(), 3);
        QCOMPARE(dlg->grdEntries->item(1, 1)->text(), QStringLiteral("Typ:"));
        QCOMPARE(dlg->lblStatus->text(), QStringLiteral("3 von 3 Angaben offen"));
        // The first open entry is being edited.
        QCOMPARE(dlg->grdEntries->currentRow(), 0);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Muster X-100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(dlg->grdEntries->currentRow(), 1);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QCOMPARE(dlg->grdEntries->item(0, 2)->text(), QStringLiteral("Muster X-100"));
        QCOMPARE(dlg->lblStatus->text(), QStringLiteral("2 von 3 Angaben offen"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typ 4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(dlg->grdEntries->currentRow(), 2);
        QTRY_COMPARE(dlg->lblStatus->text(), QStringLiteral("1 von 3 Angaben offen"));
        checked = true;
        dlg->accept();
    });
    QAction* entries = nullptr;
    for (QAction* menu : w.menuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Angaben im Text …"))
                entries = a;
    QVERIFY(entries);
    entries->trigger();
    QVERIFY(checked);
    QVERIFY(w.lblBrutto->text().endsWith(QStringLiteral("(1 Angabe offen)")));
    QVERIFY(w.Core().Modified());

    // Each entry is one step: undo takes back "Typ 4" alone.
    w.miUndo->trigger();
    QVERIFY2(w.lblBrutto->text().endsWith(QStringLiteral("(2 Angaben offen)")), qPrintable(w.lblBrutto->text()));
    QCOMPARE(w.Core().BidderEntries()[0].Value, std::u16string(u"Muster X-100"));
}

int RunFrmEntriesTests(int argc, char** argv)
{
    TestFrmEntries t;
    return QTest::qExec(&t, argc, argv);
}

#include "FrmEntries_test.moc"
