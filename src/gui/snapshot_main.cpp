// brisolt-editor-snapshot FILE OUT.png [BREITExHÖHE] [bearbeiten]: the editor
// window without a screen (Qt's offscreen platform unless another is chosen)
// with FILE open and one unit price typed into the first price cell, saved as
// a picture; at the given window size and in edit mode when asked.

#include "app/AppSettings.h"
#include "app/EditorCore.h"
#include "gui/FrmEditor.h"
#include "gui/GuiStart.h"
#include "gui/LvTableView.h"
#include "gui/QtEditorHost.h"
#include "gui/QtText.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <exception>

namespace {

// Nobody answers dialogs here: messages go to stderr with their default
// answer, file dialogs are cancelled.
class TSnapshotHost : public TQtEditorHost {
public:
    TDlgButton ShowMessage(const TMessageRequest& Request) override
    {
        std::fprintf(stderr, "%s\n", Utf8(QStr(Request.Text)).c_str());
        FFailed = FFailed || Request.Type == TDlgType::Error;
        return Request.Default;
    }
    TFileDialogResult ShowFileDialog(const TFileDialogRequest&) override { return {}; }
    bool Failed() const { return FFailed; }

private:
    bool FFailed = false;
};

template <class Pred>
bool WaitFor(Pred Done, int Ms)
{
    QElapsedTimer t;
    t.start();
    while (!Done()) {
        if (t.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void TypeKey(QWidget* Target, int Key, const QString& Text)
{
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(Target, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(Target, &release);
}

// The offscreen platform's notes about what it cannot do say nothing about
// the picture; everything else Qt reports still reaches stderr.
void QuietOffscreenNotes(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
    if (Message.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(Type, Context, Message)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "Aufruf: brisolt-editor-snapshot DATEI BILD.png [BREITExHÖHE] [bearbeiten]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietOffscreenNotes);
    // Without a session (a build machine) Qt wants a private runtime folder of its own.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    }
    TBrisoltApplication app(argc, argv);
    SetupApplication(app);
    const QStringList params = QApplication::arguments();

    try {
        QTemporaryDir settingsDir;
        TAppSettings settings(Utf8(QDir(settingsDir.path()).filePath(QStringLiteral("BrisoltEditor.ini"))));
        TSnapshotHost host;
        TFrmEditor window(settings, {Utf8(params[1])}, &host);
        if (params.size() > 3) {
            const QStringList size = params[3].split(QLatin1Char('x'));
            if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0)
                window.resize(size[0].toInt(), size[1].toInt());
        }
        window.show();
        window.activateWindow();
        if (!WaitFor([&] { return window.Core().Document() != nullptr || host.Failed(); }, 15000) ||
            host.Failed()) {
            std::fprintf(stderr, "Die Datei wurde nicht geöffnet.\n");
            return 1;
        }

        // One unit price, typed as a user types it: the first key on the
        // selected price cell opens its editor, Enter commits.
        const int row = window.Core().NextEditableRow(lcEP, -1);
        if (row >= 0) {
            window.Grid->setFocus(Qt::OtherFocusReason);
            window.Grid->setCurrentIndex(window.Grid->model()->index(row, lcEP));
            const QString price = QStringLiteral("48,50");
            TypeKey(window.Grid, Qt::Key_4, price.left(1));
            auto* editor = window.Grid->viewport()->findChild<QLineEdit*>();
            if (!editor) {
                std::fprintf(stderr, "Die Preiszelle ließ sich nicht bearbeiten.\n");
                return 1;
            }
            for (QChar c : price.mid(1))
                TypeKey(editor, c == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key_0 + (c.unicode() - '0'), c);
            TypeKey(editor, Qt::Key_Return, QStringLiteral("\r"));
            WaitFor([&] { return window.Grid->viewport()->findChild<QLineEdit*>() == nullptr; }, 5000);
        }
        if (params.size() > 4 && params[4] == QLatin1String("bearbeiten"))
            window.Forward([&] { window.Core().ToggleEditMode(); });
        WaitFor([] { return false; }, 200);

        if (!window.grab().save(params[2], "PNG")) {
            std::fprintf(stderr, "Das Bild konnte nicht geschrieben werden: %s\n", argv[2]);
            return 1;
        }
        // The window has a changed LV; it goes without asking.
        window.hide();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
