// The dialog "Angaben im Text": typing an entry and Enter fill it and go to
// the next open one; each entry is one undo step of the window. A corpus
// tender's entries filled by clicking them in the long text and handed in.

#include "gui/FrmEntries.h"
#include "gui/LangtextView.h"
#include "gui/LvTableModel.h"
#include "gui/QtText.h"

#include "GuiTestSupport.h"
#include "app/EditorCore.h"
#include "support/TestPaths.h"

#include "check/XsdCheck.h"
#include "model/BidderEntries.h"
#include "model/FileSystem.h"
#include "read/GaebReader.h"

#include <QAbstractItemView>
#include <QInputDialog>
#include <QTextBlock>
#include <QTextDocument>

#include <filesystem>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>

// Each private slot is one test case, run in declaration order by QTest::qExec in
// RunFrmEntriesTests.
class TestFrmEntries : public QObject {
    Q_OBJECT
private slots:
    void enterFillsTheEntryAndGoesToTheNextOpenOne();
    void corpusTendersEntriesAreFilledInTheLongTextAndHandedIn();
};

namespace {

// The middle of each entry field the long-text view shows, in document positions.
std::vector<int> EntryFields(TLangtextView& View)
{
    // Walks every fragment of every block in document order, so index k is the k-th entry field in
    // the text; a fragment counts when its anchor href starts with "angabe:", and taking its
    // middle keeps a cursor rect there inside the field rather than on its edge. An empty vector
    // means the view shows no entry field.
    std::vector<int> at;
    for (QTextBlock b = View.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref().startsWith(QLatin1String("angabe:")))
                at.push_back(it.fragment().position() + it.fragment().length() / 2);
    return at;
}

// Returns the first action in any top-level menu whose text, with its '&' mnemonic markers
// removed, equals Text, or nullptr when none matches.
QAction* MenuAction(TFrmEditor& W, const QString& Text)
{
    for (QAction* menu : W.menuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            if (a->text().remove(QLatin1Char('&')) == Text)
                return a;
    return nullptr;
}

} // namespace

void TestFrmEntries::enterFillsTheEntryAndGoesToTheNextOpenOne()
{
    // The fixture is copied into the fixture's temporary folder first, so the edits made here
    // never reach the shared fixture file.
    TWindowFixture f;
    const QString copy = f.Dir.filePath(QStringLiteral("Tueren.X83"));
    QVERIFY(QFile::copy(QStringLiteral(BRISOLT_FIXTURES_DIR "/xml/TextComplements.X83"), copy));
    TFrmEditor& w = f.Start({copy.toStdString()});
    QTRY_VERIFY(w.Core().Document());
    // Before the dialog opens, the window's label counts three open entries.
    QVERIFY(w.lblBrutto->text().endsWith(QStringLiteral("(3 Angaben offen)")));

    // Set only when the modal callback runs to its end; a failed check inside returns early,
    // leaves it false and makes the check after the trigger fail.
    bool checked = false;
    // Armed before the trigger because the menu action shows the dialog modally and does not
    // return until it closes.
    OnModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<TFrmEntries*>(modal);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Angaben im Text"));
        QCOMPARE(dlg->grdEntries->rowCount(), 3);
        // Column 1 of each row holds the entry's label text.
        QCOMPARE(dlg->grdEntries->item(1, 1)->text(), QStringLiteral("Typ:"));
        QCOMPARE(dlg->lblStatus->text(), QStringLiteral("3 von 3 Angaben offen"));
        // The first open entry is being edited.
        QCOMPARE(dlg->grdEntries->currentRow(), 0);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Muster X-100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return commits the typed value, moves to the next open row and opens a fresh editor
        // there, so the focus widget has to be waited for again.
        QTRY_COMPARE(dlg->grdEntries->currentRow(), 1);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QCOMPARE(dlg->grdEntries->item(0, 2)->text(), QStringLiteral("Muster X-100"));
        QCOMPARE(dlg->lblStatus->text(), QStringLiteral("2 von 3 Angaben offen"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typ 4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(dlg->grdEntries->currentRow(), 2);
        QTRY_COMPARE(dlg->lblStatus->text(), QStringLiteral("1 von 3 Angaben offen"));
        checked = true;
        // Accepting with two of three entries filled leaves the third one open.
        dlg->accept();
    });
    // The same search as MenuAction, except that it keeps the last matching action rather than the
    // first.
    QAction* entries = nullptr;
    for (QAction* menu : w.menuBar()->actions())
        for (QAction* a : menu->menu()->actions())
            if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Angaben im Text …"))
                entries = a;
    QVERIFY(entries);
    // Returns only after the modal dialog has closed, so checked is already final.
    entries->trigger();
    QVERIFY(checked);
    // One entry is left, and the label uses the singular "Angabe".
    QVERIFY(w.lblBrutto->text().endsWith(QStringLiteral("(1 Angabe offen)")));
    QVERIFY(w.Core().Modified());

    // Each entry is one step: undo takes back "Typ 4" alone.
    w.miUndo->trigger();
    // One undo takes the count from 1 back to 2, and the first entry keeps its value, so the two
    // entries were separate undo steps.
    QVERIFY2(w.lblBrutto->text().endsWith(QStringLiteral("(2 Angaben offen)")), qPrintable(w.lblBrutto->text()));
    QCOMPARE(w.Core().BidderEntries()[0].Value, std::u16string(u"Muster X-100"));
}

void TestFrmEntries::corpusTendersEntriesAreFilledInTheLongTextAndHandedIn()
{
    // The tender comes from the shared corpus, and the schemas come from the folder next to it.
    const std::string tender = std::string(BRISOLT_SHARED_DIR) +
                               "/gaeb-corpus/meindonut+gaeb-parser/tests/official_tests_gaeb_da_xml_3_3/bauausfuehrung/"
                               "Pruefdatei GAEB DA XML 3.3 - Bauausfuehrung - V 04 04 2024.x83";
    const std::string xsd = std::string(BRISOLT_SHARED_DIR) + "/gaeb-xsd";
    // Without the corpus or the schema folder, the test is skipped rather than failed.
    if (!FileExists(tender) || !std::filesystem::is_directory(xsd))
        QSKIP("gaeb-corpus or gaeb-xsd missing");
    TWindowFixture f;
    // Set before Start, so the window is created over settings that already carry a bidder name.
    f.Settings->BieterName1 = u"Muster Bau GmbH";
    const QString copy = f.Dir.filePath(QStringLiteral("Fenster.x83"));
    QVERIFY(QFile::copy(QString::fromStdString(tender), copy));
    TFrmEditor& w = f.Start({copy.toStdString()});
    QTRY_VERIFY(w.Core().Document());
    QVERIFY2(w.lblBrutto->text().endsWith(QStringLiteral("(2 Angaben offen)")), qPrintable(w.lblBrutto->text()));

    int row = -1;
    // Keeps the last row whose trimmed OZ matches; row stays -1 when none does, which the next
    // check catches.
    for (int r = 0; r < w.GridModel->rowCount(); ++r)
        if (Trim(w.Core().RowItem(r)->OZ) == u"002.002.0020")
            row = r;
    QVERIFY(row >= 0);
    // Types 120 into column 4 of that row and commits it with Return.
    TypeIntoCell(w, row, 4, QStringLiteral("120"), Qt::Key_Return);
    // Selects column 1 of the row through the window's Forward, which brings that position's long
    // text into langView.
    w.Forward([&] { w.Core().GridSelectCell(1, row); });
    QTRY_VERIFY(w.langView->isVisible());
    QTRY_COMPARE(EntryFields(*w.langView).size(), size_t(2));

    // Each field clicked, its value typed into the question that opens.
    const QString values[2] = {QStringLiteral("101"), QStringLiteral("126")};
    // The fields are looked up again on each pass, because filling an entry rebuilds the view's
    // document and positions from before may no longer point into a field.
    for (int k = 0; k < 2; ++k) {
        QTextCursor at(w.langView->document());
        at.setPosition(EntryFields(*w.langView)[static_cast<std::size_t>(k)]);
        w.langView->ensureCursorVisible();
        // cursorRect is in viewport coordinates, which matches the viewport the click is sent to.
        const QPoint click = w.langView->cursorRect(at).center();
        bool asked = false;
        // Armed before the click, because clicking a field opens a modal input dialog.
        OnModal([&](QWidget* modal) {
            auto* dlg = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Bieterangabe"));
            QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
            QTest::keyClicks(QApplication::focusWidget(), values[k]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            asked = true;
        });
        QTest::mouseClick(w.langView->viewport(), Qt::LeftButton, {}, click);
        QTRY_VERIFY(asked);
    }
    QTRY_VERIFY2(!w.lblBrutto->text().contains(QStringLiteral("offen")), qPrintable(w.lblBrutto->text()));
    // The filled value appears in the text between two U+2009 thin spaces.
    QVERIFY(w.langView->toPlainText().contains(QStringLiteral("Breite von \u2009101\u2009 cm.")));

    // The bid: the positions without a price are confirmed, the file named.
    const std::string bidPath = f.Dir.filePath(QStringLiteral("Angebot.X84")).toStdString();
    // The first three message boxes are answered Yes, Yes and No in that order, and any further
    // box gets its default; the one queued file dialog result supplies bidPath as the bid's name.
    f.Host.Answers = {TDlgButton::Yes, TDlgButton::Yes, TDlgButton::No};
    f.Host.Files.push_back({true, bidPath, 1});
    QAction* exportBid = MenuAction(w, QStringLiteral("Angebot exportieren (DA 84) …"));
    QVERIFY(exportBid);
    exportBid->trigger();
    QVERIFY(FileExists(bidPath));
    auto bid = LoadGaebFile(bidPath);
    std::vector<std::u16string> got;
    // The bid is read back from disk, so the comparison checks what was written, in entry order.
    for (const TBidderEntry& e : CollectBidderEntries(*bid))
        got.push_back(e.Value);
    QCOMPARE(got, (std::vector<std::u16string>{u"101", u"126"}));
    // Only findings with severity Fehler fail the test; findings of any other severity are
    // tolerated.
    const TFindings schema = CheckXmlSchema(ReadWholeFile(bidPath), xsd, bid.get());
    for (const TFinding& finding : schema)
        QVERIFY2(finding.Severity != TSeverity::Fehler, qPrintable(QStr(finding.Text)));
}

// Returns QTest::qExec's result, which the GUI test main adds to its failure total.
int RunFrmEntriesTests(int argc, char** argv)
{
    TestFrmEntries t;
    return QTest::qExec(&t, argc, argv);
}

#include "FrmEntries_test.moc"
