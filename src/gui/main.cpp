// brisolt-editor: the GAEB editor's window. One optional parameter, a file to open.

#include "app/AppSettings.h"
#include "gui/FrmEditor.h"
#include "gui/GuiStart.h"
#include "gui/QtText.h"

#include <QMessageBox>

#include <exception>

// Settings() can throw while the stored settings are read; that path shows the reason and ends
// with exit code 1, so past the try block the pointer is never null.
int main(int argc, char** argv)
{
    TBrisoltApplication app(argc, argv);
    SetupApplication(app);

    TAppSettings* settings = nullptr;
    try {
        settings = &Settings();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Fehler"),
                              QStringLiteral("Die Einstellungen konnten nicht gelesen werden:\n\n") +
                                  QString::fromUtf8(e.what()));
        return 1;
    }

    std::vector<std::string> args;
    const QStringList params = QApplication::arguments();
    // Index 0 is the program's own path; every further argument goes to the editor as UTF-8.
    for (qsizetype i = 1; i < params.size(); ++i)
        args.push_back(Utf8(params[i]));

    TFrmEditor window(*settings, std::move(args));
    window.show();
    return app.exec();
}
