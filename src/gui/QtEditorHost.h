#pragma once

// The editor's host in Qt: modal message boxes and file dialogs over the main
// window, the bidder dialog, the about box and the desktop's shell.

#include "app/EditorHost.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <string_view>

class TQtEditorHost : public IEditorHost {
public:
    explicit TQtEditorHost(QWidget* AWindow = nullptr);

    // The window the dialogs belong to and CloseWindow closes.
    void SetWindow(QWidget* AWindow) { FWindow = AWindow; }
    QWidget* Window() const { return FWindow; }

    TDlgButton ShowMessage(const TMessageRequest& Request) override;
    TFileDialogResult ShowFileDialog(const TFileDialogRequest& Request) override;
    bool RunBieterDialog(TBieterForm& Form) override;
    void ShowAbout(const TAboutInfo& About) override;
    std::optional<std::u16string> AskText(const TTextRequest& Request) override;
    std::optional<std::vector<bool>> AskChoices(const TChoiceRequest& Request) override;
    std::optional<std::size_t> PickFromList(const TListRequest& Request) override;
    bool ShellOpen(const std::string& Path) override;
    void ShowInFolder(const std::string& Path) override;
    void CloseWindow() override;
    TDateTime Now() override;

    // "Name|patterns|Name|patterns" with patterns separated by ";" as Qt's
    // name filters "Name (pattern pattern)".
    static QStringList QtNameFilters(std::u16string_view Filter);
    // The message boxes' window titles by type.
    static QString MessageTitle(TDlgType Type);

private:
    QPointer<QWidget> FWindow;
};
