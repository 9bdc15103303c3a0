#pragma once

// A host that answers the editor's dialogs from queues and records them, so
// the window's tests run without anybody at the screen. The bidder dialog
// stays the real one; tests answer it with a timer.

#include "app/AppSettings.h"
#include "gui/FrmEditor.h"
#include "gui/QtEditorHost.h"

#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TScriptedHost : public TQtEditorHost {
public:
    std::deque<TDlgButton> Answers;          // the next message boxes' buttons; else their default
    std::deque<TFileDialogResult> Files;     // the next file dialogs' results; else cancelled
    std::vector<TMessageRequest> Messages;
    std::vector<TFileDialogRequest> FileRequests;
    std::vector<std::string> ShellOpened;
    bool ThrowFromFileDialog = false;

    TDlgButton ShowMessage(const TMessageRequest& Request) override;
    TFileDialogResult ShowFileDialog(const TFileDialogRequest& Request) override;
    bool ShellOpen(const std::string& Path) override
    {
        ShellOpened.push_back(Path);
        return true;
    }
    void ShowInFolder(const std::string& Path) override { ShellOpened.push_back(Path); }
    TDateTime Now() override { return {2026, 12, 13, 10, 30, 0}; }
};

// A temporary folder with the settings file and copies of the samples, and
// the window over them.
struct TWindowFixture {
    QTemporaryDir Dir;
    std::unique_ptr<TAppSettings> Settings;
    TScriptedHost Host;
    std::unique_ptr<TFrmEditor> Window;

    TWindowFixture();
    // A copy of samples/Name in the folder, its path UTF-8.
    std::string Sample(const char* Name) const;
    // Shows the window with these parameters, active, and lets its start timer run.
    TFrmEditor& Start(std::vector<std::string> Args);
};

QString CellText(TFrmEditor& W, int Row, int Col);
// Answers the next modal dialog with AAnswer once it is up. Whatever AAnswer
// leaves open (a failed check returns early) is rejected, so no test hangs.
void OnModal(std::function<void(QWidget* ADialog)> AAnswer);
// Types Text into the cell as a user does: clicks it, types the first
// character on the table, the rest into the editor that opens, then Key
// (none when 0: the editor stays open).
void TypeIntoCell(TFrmEditor& W, int Row, int Col, const QString& Text, int Key);
