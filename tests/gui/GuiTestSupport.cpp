/*
 * Implements the scripted host, the window fixture and the helpers that drive the grid and modal
 * dialogs in the GUI tests. The host records every request and answers it from its queues, falling
 * back to the request's default or an empty result. The fixture builds its settings inside its own
 * temporary folder before Start creates the window over those settings and the host. OnModal and
 * TypeIntoCell feed input through QTest, as a user would.
 */
#include "GuiTestSupport.h"

#include "app/EditorCore.h"
#include "gui/LvTableModel.h"
#include "gui/LvTableView.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

TDlgButton TScriptedHost::ShowMessage(const TMessageRequest& Request)
{
    Messages.push_back(Request);
    // Once the queue is empty, each message gets the request's Default button.
    if (Answers.empty())
        return Request.Default;
    const TDlgButton a = Answers.front();
    Answers.pop_front();
    return a;
}

TFileDialogResult TScriptedHost::ShowFileDialog(const TFileDialogRequest& Request)
{
    FileRequests.push_back(Request);
    // The request is recorded before the throw, and the queue is left untouched.
    if (ThrowFromFileDialog)
        throw std::runtime_error("Dateiauswahl defekt");
    if (Files.empty())
        return {};
    TFileDialogResult r = Files.front();
    Files.pop_front();
    return r;
}

TWindowFixture::TWindowFixture()
{
    // Each fixture has its own settings file inside its temporary folder, so no test sees another
    // test's settings.
    Settings = std::make_unique<TAppSettings>(QDir(Dir.path()).filePath("BrisoltEditor.ini").toStdString());
}

std::string TWindowFixture::Sample(const char* Name) const
{
    const QString target = QDir(Dir.path()).filePath(QString::fromUtf8(Name));
    // Copies only when the target is missing, so a second call keeps the edits made to the first
    // copy.
    if (!QFile::exists(target))
        QFile::copy(QString::fromUtf8(BRISOLT_SAMPLES_DIR "/") + QString::fromUtf8(Name), target);
    return target.toStdString();
}

TFrmEditor& TWindowFixture::Start(std::vector<std::string> Args)
{
    // The window is given Settings and Host; Window is declared last in the fixture, so it is
    // destroyed before either of them.
    Window = std::make_unique<TFrmEditor>(*Settings, std::move(Args), &Host);
    Window->show();
    QApplication::setActiveWindow(Window.get());
    // The result is ignored, and the wait that follows still gives the start timer time to fire.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(Window.get());
    // The start timer fires after 300 ms.
    QTest::qWait(400);
    return *Window;
}

QString CellText(TFrmEditor& W, int Row, int Col)
{
    return W.GridModel->index(Row, Col).data(Qt::DisplayRole).toString();
}

void TypeIntoCell(TFrmEditor& W, int Row, int Col, const QString& Text, int Key)
{
    W.Grid->scrollTo(W.GridModel->index(Row, Col));
    const QRect cell = W.Grid->visualRect(W.GridModel->index(Row, Col));
    QTest::mouseClick(W.Grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClicks(W.Grid, Text.left(1));
    // The editor that opened has the focus (a closed one may still wait for deletion).
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Returns without typing the rest or the key unless the focused line edit belongs to the
    // grid's viewport.
    if (!editor || editor->parentWidget() != W.Grid->viewport())
        return;
    QTest::keyClicks(editor, Text.mid(1));
    if (Key != 0)
        QTest::keyClick(editor, Qt::Key(Key));
    QApplication::processEvents();
}

void OnModal(std::function<void(QWidget* ADialog)> AAnswer)
{
    // The 50 ms delay lets the caller enter the dialog's modal loop first; the callback then polls
    // for up to 5000 ms and gives up silently if no modal widget appears.
    QTimer::singleShot(50, [AAnswer = std::move(AAnswer)] {
        QWidget* dlg = nullptr;
        if (!QTest::qWaitFor([&] { return (dlg = QApplication::activeModalWidget()) != nullptr; }, 5000))
            return;
        // The QPointer turns null if AAnswer's actions delete the dialog, so the reject below
        // never touches a deleted widget.
        QPointer<QWidget> guard(dlg);
        AAnswer(dlg);
        if (guard && guard->isVisible())
            if (auto* d = qobject_cast<QDialog*>(guard.data()))
                d->reject();
    });
}
