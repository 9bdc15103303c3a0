// The detail pane's read-only long text: what the display model decided is
// what the view holds (tables, styled runs, pictures at the pane's width),
// pictures open at full size by mouse and key, the memo takes over while a
// text is edited, and a huge text is built only as far as it is shown.

#include "GuiTestSupport.h"

#include "app/EditorCore.h"
#include "gui/LangtextView.h"
#include "gui/LvTableModel.h"
#include "gui/LvTableView.h"
#include "model/FileSystem.h"
#include "support/TestPaths.h"
#include "model/RichPicture.h"
#include "read/GaebReader.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

constexpr int RowDetail = 2; // 01.0010 of Pictures.X83: heading, table, PNG
constexpr int RowRemark = 4; // the remark with pictures that cannot be drawn

// Path into the test fixtures folder, as UTF-8.
std::string PicturesFixture()
{
    return BRISOLT_FIXTURES_DIR "/xml/Pictures.X83";
}

void SelectRow(TFrmEditor& W, int Row)
{
    // Makes column 1 of the row current, which moves the window's selection to that row.
    W.Grid->setCurrentIndex(W.GridModel->index(Row, 1));
}

std::vector<QTextTable*> Tables(QTextDocument* Doc)
{
    // Counts only tables that are direct child frames of the root frame; a table nested inside
    // another frame is not returned.
    std::vector<QTextTable*> out;
    for (QTextFrame* f : Doc->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            out.push_back(t);
    return out;
}

std::vector<QTextImageFormat> Images(QTextDocument* Doc)
{
    std::vector<QTextImageFormat> out;
    // Collects the format of every image fragment, in document order.
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                out.push_back(it.fragment().charFormat().toImageFormat());
    return out;
}

// The position of the first picture in the view's document.
int FirstImagePosition(QTextDocument* Doc)
{
    // Returns -1 when the document has no picture; callers wait with QTRY until it is 0 or more.
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().position();
    return -1;
}

} // namespace

// Each slot is one test case, run in declaration order by RunLangtextViewTests.
class TestLangtextView : public QObject {
    Q_OBJECT
private slots:
    void formattedTextShowsStylesTableAndPicture();
    void picturesThatCannotBeDrawnAreBoxes();
    void pictureOpensAtFullSizeByClickAndKey();
    void memoTakesOverWhileTheTextIsEdited();
    void hugeTextIsBuiltOnlyAsFarAsShown();
    void brokenPicturesPaintWithoutHarm();
    void undoReachesTheWindowFromTheLongText();
    void eachTextShowsItsOwnPictures();
};

void TestLangtextView::formattedTextShowsStylesTableAndPicture()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({PicturesFixture()});
    // The fixture loads into five rows; the QTRY waits until loading has filled the grid.
    QTRY_VERIFY(w.GridModel->rowCount() == 5);
    SelectRow(w, RowDetail);
    QTRY_COMPARE(w.lblDetailHead->text(), QStringLiteral("01.0010   Streifenfundament"));
    QVERIFY(w.langView->isVisible());
    QVERIFY(!w.memoLang->isVisible());
    // Only the widget currently shown carries the accessible name "Langtext"; the hidden one has
    // an empty name.
    QCOMPARE(w.langView->accessibleName(), QStringLiteral("Langtext"));
    QVERIFY(w.memoLang->accessibleName().isEmpty());

    QTextDocument* doc = w.langView->document();
    QVERIFY(doc->toPlainText().startsWith(QStringLiteral("Ausführung gemäß nachfolgendem Detail")));
    // The first fragment of the first block is set in bold weight.
    QCOMPARE(doc->begin().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    const std::vector<QTextTable*> tables = Tables(doc);
    QCOMPARE(tables.size(), size_t(1));
    QCOMPARE(tables[0]->rows(), 3);
    QCOMPARE(tables[0]->columns(), 2);
    // Cell (1, 1) is the second row's second column.
    QCOMPARE(tables[0]->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("60 cm"));
    const std::vector<QTextImageFormat> images = Images(doc);
    QCOMPARE(images.size(), size_t(1));
    // 300 pixels wide in the file, narrower only when the pane is.
    QCOMPARE(qRound(images[0].width()), std::min(300, w.langView->viewport()->width()));
    // The height is half the shown width, so the picture keeps its 2:1 shape whatever width it is
    // drawn at.
    QCOMPARE(qRound(images[0].height()), qRound(images[0].width() / 2));

    // Narrowed below the picture's width, the picture follows the pane.
    const TRichText* paras = &w.Core().Current()->Langtext.Paras();
    TLangtextView narrow;
    narrow.SetSource([&] { return paras; });
    narrow.resize(400, 300);
    narrow.Refresh();
    // At 400 pixels wide, the picture is shown at its full 300 pixels.
    QCOMPARE(qRound(Images(narrow.document())[0].width()), 300);
    narrow.resize(200, 300);
    // The resize reaches the layout through events, so the narrower width is waited for rather
    // than checked at once.
    QTRY_VERIFY(qRound(Images(narrow.document())[0].width()) < narrow.viewport()->width());
    QCOMPARE(qRound(Images(narrow.document())[0].height()), qRound(Images(narrow.document())[0].width() / 2));

    // Saves a screenshot of the window only when BRISOLT_GUI_SHOTS names a folder.
    if (const QByteArray dir = qgetenv("BRISOLT_GUI_SHOTS"); !dir.isEmpty()) {
        w.resize(1220, 820);
        w.Splitter->setSizes({180, 560});
        QTest::qWait(200);
        w.grab().save(QString::fromUtf8(dir) + QStringLiteral("/langtext.png"));
    }
}

void TestLangtextView::picturesThatCannotBeDrawnAreBoxes()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({PicturesFixture()});
    QTRY_VERIFY(w.GridModel->rowCount() == 5);
    // The file's problems were reported when it opened.
    QTRY_VERIFY(!f.Host.Messages.empty());
    QVERIFY(QString::fromStdU16String(f.Host.Messages[0].Text).contains(QStringLiteral("GIF")));
    SelectRow(w, RowRemark);
    QTRY_VERIFY(w.langView->document()->toPlainText().startsWith(QStringLiteral("Skizzen")));
    QTextDocument* doc = w.langView->document();
    // All four undrawable pictures become tables holding the placeholder text, and none becomes an
    // image.
    QVERIFY(Images(doc).empty());
    QCOMPARE(Tables(doc).size(), size_t(4));
    QCOMPARE(doc->toPlainText().count(QStringLiteral("[Grafik nicht darstellbar]")), 4);
}

void TestLangtextView::pictureOpensAtFullSizeByClickAndKey()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({PicturesFixture()});
    QTRY_VERIFY(w.GridModel->rowCount() == 5);
    SelectRow(w, RowDetail);
    QTRY_VERIFY(FirstImagePosition(w.langView->document()) >= 0);
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    QTextCursor at(w.langView->document());
    // The cursor rect at the picture's position sits at the picture's left edge.
    at.setPosition(FirstImagePosition(w.langView->document()));
    const QRect r = w.langView->cursorRect(at);
    // The click lands 20 pixels to the right of that edge and half a line down, which puts it on
    // the picture itself.
    QTest::mouseClick(w.langView->viewport(), Qt::LeftButton, Qt::NoModifier, r.topRight() + QPoint(20, r.height() / 2));
    QTRY_VERIFY(w.langView->PictureWindow() != nullptr);
    // Display block 3 is the picture block, and the window's title must equal PictureWindowTitle
    // for that same block.
    const TDisplayBlock& picture = w.langView->Display().Blocks[3];
    QCOMPARE(picture.Kind, TDisplayBlockKind::Picture);
    QCOMPARE(w.langView->PictureWindow()->windowTitle(), QString::fromStdU16String(PictureWindowTitle(picture.Picture)));
    QVERIFY(w.langView->PictureWindow()->windowTitle().startsWith(QStringLiteral("Bild 1 · PNG · 200 × 100 Pixel")));
    w.langView->PictureWindow()->close();
    QTRY_VERIFY(w.langView->PictureWindow() == nullptr);

    // From the keyboard: Enter opens the next picture after the cursor.
    w.langView->setFocus();
    // With the cursor at the start of the text, Return opens the first picture that follows it.
    w.langView->moveCursor(QTextCursor::Start);
    QTest::keyClick(w.langView, Qt::Key_Return);
    QTRY_VERIFY(w.langView->PictureWindow() != nullptr);
    w.langView->PictureWindow()->close();
}

void TestLangtextView::memoTakesOverWhileTheTextIsEdited()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({PicturesFixture()});
    QTRY_VERIFY(w.GridModel->rowCount() == 5);
    // The row after the detail row holds a text that begins with "Foto:" and contains one picture.
    SelectRow(w, RowDetail + 1);
    QTRY_VERIFY(w.langView->document()->toPlainText().startsWith(QStringLiteral("Foto:")));
    w.chkEdit->click();
    QTRY_VERIFY(w.memoLang->isVisible());
    QVERIFY(!w.langView->isVisible());
    QCOMPARE(w.memoLang->accessibleName(), QStringLiteral("Langtext"));
    QVERIFY(w.langView->accessibleName().isEmpty());
    // In the memo, the picture is shown as the line "[Bild]".
    QCOMPARE(w.memoLang->toPlainText(), QStringLiteral("Foto:\n[Bild]"));

    w.memoLang->setFocus();
    w.memoLang->selectAll();
    // Replacing everything and leaving edit mode writes the typed text back, so the picture is
    // gone from the view.
    QTest::keyClicks(w.memoLang, QStringLiteral("Neu geschrieben"));
    w.chkEdit->click();
    QTRY_VERIFY(w.langView->isVisible());
    QCOMPARE(w.langView->document()->toPlainText(), QStringLiteral("Neu geschrieben"));
    QVERIFY(Images(w.langView->document()).empty());
}

void TestLangtextView::hugeTextIsBuiltOnlyAsFarAsShown()
{
    // 100 000 paragraphs with 50 pictures among them.
    TRichText text;
    const TBytes png = ReadWholeFile(BRISOLT_FIXTURES_DIR "/png/all_filters.png");
    for (int i = 0; i < 100'000; ++i) {
        // Remainder 1 puts pictures at paragraphs 1, 2001, 4001 and so on, which makes 50 in 100
        // 000; each other paragraph is "Absatz " followed by the last digit of i.
        if (i % 2'000 == 1)
            text.push_back(TRichPara::Picture(ikPng, png));
        else
            text.push_back(TRichPara{{TRun{u"Absatz " + std::u16string(1, u'0' + i % 10), {}}}, nullptr});
    }
    TLangtextView view;
    view.resize(600, 300);
    view.SetSource([&] { return &text; });
    view.Refresh();
    const TLangtextDisplay& d = view.Display();
    // The first build stops after 2000 paragraphs and ends with a More block; at most 2001 blocks
    // means the 2000 paragraphs plus the More line.
    QCOMPARE(d.ParasShown, size_t(2'000));
    QCOMPARE(d.Blocks.back().Kind, TDisplayBlockKind::More);
    QVERIFY(view.document()->blockCount() <= 2'001);
    // Only paragraph 1 is a picture among the first 2000 paragraphs.
    QCOMPARE(Images(view.document()).size(), size_t(1));
    QCOMPARE(view.DecodedPictures(), 0); // nothing painted yet

    // Enter on the last line builds more.
    view.moveCursor(QTextCursor::End);
    QTest::keyClick(&view, Qt::Key_Return);
    // The second batch reaches 4000 paragraphs and brings in the picture at paragraph 2001.
    QCOMPARE(view.Display().ParasShown, size_t(4'000));
    QCOMPARE(Images(view.document()).size(), size_t(2));
    // Shown anew (a price was typed), the text keeps what was built; another text starts small.
    view.Refresh();
    QCOMPARE(view.Display().ParasShown, size_t(4'000));
    // other has the same content at a different address, and it still starts again at 2000, so the
    // view treats it as another text.
    const TRichText other = text;
    view.SetSource([&] { return &other; });
    view.Refresh();
    QCOMPARE(view.Display().ParasShown, size_t(2'000));
}

// The fuzzing seeds with cut, non-Base64, mistyped and 50-megapixel pictures,
// shown and painted: nothing above the PDF's limit is decoded.
void TestLangtextView::brokenPicturesPaintWithoutHarm()
{
    // Each seed is loaded, and its Vorbemerkungen and every item's long text are shown in a fresh
    // view; grab() forces painting.
    for (const char* seed : {"picture_truncated.X83", "picture_not_base64.X83", "picture_wrong_type.X83",
                             "picture_50mp.X83"}) {
        auto doc = LoadGaebFile(std::string(BRISOLT_SOURCE_DIR "/fuzz/seeds/load/") + seed);
        std::vector<const TRichText*> texts{&doc->Vorbemerkungen};
        for (const auto& item : doc->Items)
            texts.push_back(&item->Langtext.Paras());
        for (const TRichText* text : texts) {
            TLangtextView view;
            view.resize(500, 400);
            view.SetSource([&] { return text; });
            view.Refresh();
            view.grab();
            int drawable = 0;
            for (const TDisplayBlock& b : view.Display().Blocks)
                drawable += b.Kind == TDisplayBlockKind::Picture && b.Picture.Drawable;
            QVERIFY2(view.DecodedPictures() <= drawable, seed);
            for (const TDisplayBlock& b : view.Display().Blocks)
                if (b.Kind == TDisplayBlockKind::Picture && b.Picture.Drawable)
                    QVERIFY2(static_cast<long long>(b.Picture.PxW) * b.Picture.PxH <= 50'000'000, seed);
        }
    }
}

void TestLangtextView::undoReachesTheWindowFromTheLongText()
{
    TWindowFixture f;
    TFrmEditor& w = f.Start({PicturesFixture()});
    QTRY_VERIFY(w.GridModel->rowCount() == 5);
    TypeIntoCell(w, RowDetail, 4, QStringLiteral("12,5"), Qt::Key_Return);
    // The typed value 12,5 is shown as 12,50 in the cell.
    QTRY_COMPARE(CellText(w, RowDetail, 4), QStringLiteral("12,50"));
    w.langView->setFocus();
    // Ctrl+Z sent to the long-text view still undoes the price in the grid.
    QTest::keyClick(w.langView, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(CellText(w, RowDetail, 4), QString());
}

// Two texts with a picture at the same place: the second shows its own picture,
// not the one decoded for the first.
void TestLangtextView::eachTextShowsItsOwnPictures()
{
    const TBytes png = ReadWholeFile(BRISOLT_FIXTURES_DIR "/png/all_filters.png");
    const TBytes gray = ReadWholeFile(BRISOLT_FIXTURES_DIR "/png/gray1_black_white.png");
    const TRichText first{TRichPara::Picture(ikPng, png, 60, 60)};
    const TRichText second{TRichPara::Picture(ikPng, gray, 60, 60)};
    // The source lambda returns whatever shown points at, so changing shown and calling Refresh
    // switches the text without a new SetSource.
    const TRichText* shown = &first;
    TLangtextView view;
    view.resize(300, 200);
    view.SetSource([&] { return shown; });
    view.Refresh();
    const QImage a = view.grab().toImage();
    shown = &second;
    view.Refresh();
    const QImage b = view.grab().toImage();
    QCOMPARE(view.DecodedPictures(), 1);
    // Different grabs show that the second text was painted with its own picture rather than the
    // one decoded for the first.
    QVERIFY(a != b);
}

// Returns QTest::qExec's result, which the GUI test main adds to its failure total.
int RunLangtextViewTests(int argc, char** argv)
{
    TestLangtextView t;
    return QTest::qExec(&t, argc, argv);
}

#include "LangtextView_test.moc"
