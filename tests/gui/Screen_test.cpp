// The window on a real X display: it paints its bands and the loaded table.
// Not a pixel comparison: the colours the window promises are on the screen.

#include "GuiTestSupport.h"

#include "gui/LvTableView.h"
#include "gui/LvTableModel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>

class TestScreen : public QObject {
    Q_OBJECT
private slots:
    void windowPaintsOnTheScreen();
};

void TestScreen::windowPaintsOnTheScreen()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs an X display (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    TWindowFixture f;
    TFrmEditor& w = f.Start({f.Sample("Rohbau_Kita.P83")});
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(w.GridModel->rowCount() > 0);
    QTest::qWait(300);
    const QImage shot = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!shot.isNull());
    const qreal dpr = shot.width() / qreal(w.width());
    const auto pixel = [&](QWidget* Inside, QPoint At) {
        const QPoint p = Inside->mapTo(&w, At) * dpr;
        return shot.pixel(p) | 0xFF000000u;
    };
    // The green accent line under the header, the header's white band.
    bool accent = false;
    for (int y = 60; y < 90 && !accent; ++y)
        accent = shot.pixel(QPoint(600, y) * dpr) == 0xFF529F35u;
    QVERIFY(accent);
    QCOMPARE(pixel(w.lblTitle, QPoint(400, 2)), 0xFFFFFFFFu);
    // A range row's shade and many colours in the table (text was drawn).
    const QRect range = w.Grid->visualRect(w.GridModel->index(1, 3));
    QCOMPARE(pixel(w.Grid->viewport(), range.center()), 0xFFEEF0EDu);
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
    f.Window->hide();
}

int RunScreenTests(int argc, char** argv)
{
    TestScreen t;
    return QTest::qExec(&t, argc, argv);
}

#include "Screen_test.moc"
