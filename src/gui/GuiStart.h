#pragma once

// What every program with the editor window sets up before the window exists.

#include <QApplication>

// A QApplication that shows, instead of ending the program, any exception that
// slipped past an event handler.
class TBrisoltApplication : public QApplication {
public:
    TBrisoltApplication(int& argc, char** argv);
    bool notify(QObject* Receiver, QEvent* Event) override;
};

// German for Qt's own texts (buttons, file dialogs, context menus) and for
// QLocale, whatever the system's language; the program's name and base font.
void SetupApplication(QApplication& App);
