/*
 * Provides an application object that catches exceptions escaping event delivery, and the one-time
 * setup of name, German locale, Qt's own translations and base font. Both are needed before any
 * window is built.
 */
#include "gui/GuiStart.h"

#include "app/EditorCore.h"
#include "gui/QtText.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

TBrisoltApplication::TBrisoltApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TBrisoltApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        // Every event of the program passes through here, so an exception from any handler ends up
        // in one of the catch blocks below.
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& e) {
        QMessageBox::critical(activeWindow(), QStringLiteral("Fehler"),
                              QStringLiteral("Ein unerwarteter Fehler ist aufgetreten:\n\n") + QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(activeWindow(), QStringLiteral("Fehler"),
                              QStringLiteral("Ein unerwarteter Fehler ist aufgetreten."));
    }
    // Reached only after an exception: the event counts as not handled and the program goes on.
    return false;
}

void SetupApplication(QApplication& App)
{
    App.setApplicationName(QStr(TEditorCore::ProgramName));
    const QLocale german(QLocale::German, QLocale::Germany);
    QLocale::setDefault(german);
    // With App as parent, an installed translator lives as long as the application; when loading
    // fails, it is deleted at once.
    auto* qtTexts = new QTranslator(&App);
    if (qtTexts->load(german, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
    QFont font = QApplication::font();
    // A pixel size keeps the base font at 13 device pixels whatever the screen's point scaling.
    font.setPixelSize(13);
    QApplication::setFont(font);
}
