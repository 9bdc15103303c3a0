// The window's tests. With BRISOLT_GUI_SCREEN set they run only the check
// that the window paints on a real X display (xvfb-run).

#include "gui/GuiStart.h"

#include <QApplication>

int RunFrmEditorTests(int argc, char** argv);
int RunFrmEntriesTests(int argc, char** argv);
int RunLangtextViewTests(int argc, char** argv);
int RunQtEditorHostTests(int argc, char** argv);
int RunScreenTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    SetupApplication(app);
    if (qEnvironmentVariableIsSet("BRISOLT_GUI_SCREEN"))
        return RunScreenTests(argc, argv);
    int failed = RunFrmEditorTests(argc, argv);
    failed += RunLangtextViewTests(argc, argv);
    failed += RunQtEditorHostTests(argc, argv);
    failed += RunFrmEntriesTests(argc, argv);
    return failed;
}
