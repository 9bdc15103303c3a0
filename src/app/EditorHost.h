#pragma once

// Everything the editor needs from the desktop: dialogs that wait for the user,
// the shell, the window and the clock. The Qt window implements it; tests use a
// scripted host with queued answers that records every call.

#include "model/Clock.h"

#include <optional>
#include <string>
#include <vector>

class TBieterForm;

enum class TDlgType {
    Plain,        // a plain message box (only OK)
    Information,
    Warning,
    Error,
    Confirmation,
};

enum class TDlgButton {
    None, // the dialog was closed without a button
    OK,
    Yes,
    No,
    Cancel,
};

struct TMessageRequest {
    TDlgType Type = TDlgType::Plain;
    std::u16string Text; // line breaks are CR LF
    using TButtons = std::vector<TDlgButton>;
    TButtons Buttons;
    TDlgButton Default = TDlgButton::OK;
};

struct TFileDialogRequest {
    bool Save = false; // save dialog, else open dialog
    std::u16string Title;
    // "Name|patterns|Name|patterns", patterns separated by ";" (e.g. "PDF-Dokument|*.pdf").
    std::u16string Filter;
    int SelectedFilter = 0;    // index of the filter entry selected first
    std::string StartDir;      // UTF-8, may be empty
    std::u16string ProposedName; // file name without folder
    std::u16string DefaultExt;   // without dot; empty for none
    bool OverwritePrompt = false;
    bool MustExist = false;      // the chosen file must exist (open dialogs)
};

struct TFileDialogResult {
    bool Accepted = false;
    std::string Path;       // UTF-8, full path
    int SelectedFilter = 0; // the filter entry selected when the user confirmed
};

// A question answered by one line of text.
struct TTextRequest {
    std::u16string Title;
    std::u16string Prompt; // line breaks are CR LF
    std::u16string Text;   // proposed answer
};

// A list the user ticks: each entry one line, ticked or not at the start.
struct TChoiceRequest {
    std::u16string Title;
    std::u16string Prompt; // line breaks are CR LF
    std::vector<std::u16string> Items;
    std::vector<bool> Ticked; // one per item
    std::u16string AcceptLabel; // the button that takes the ticked entries
};

// A list to pick one line from (double-click or "Anzeigen").
struct TListRequest {
    std::u16string Title;
    std::u16string Prompt; // line breaks are CR LF
    std::vector<std::u16string> Items;
};

struct TAboutInfo {
    std::u16string Title;   // "Über Brisolt Editor"
    std::u16string Program; // "Brisolt Editor"
    std::u16string Version;
    std::u16string Description;
    std::u16string Licences; // one library a line
};

class IEditorHost {
public:
    virtual ~IEditorHost() = default;

    virtual TDlgButton ShowMessage(const TMessageRequest& Request) = 0;
    virtual TFileDialogResult ShowFileDialog(const TFileDialogRequest& Request) = 0;
    // Asks for one line of text; nullopt when the user cancels.
    virtual std::optional<std::u16string> AskText(const TTextRequest& Request) = 0;
    // Shows the bidder dialog modally over Form; the dialog's "Übernehmen"
    // calls Form.OkClick. Answers true when the dialog closed with OK, the
    // user's texts then in Form.Texts.
    virtual bool RunBieterDialog(TBieterForm& Form) = 0;
    // Shows the list for ticking; the ticks as the user left them, or nullopt
    // when the user cancels. A host without such a list leaves the ticks as
    // they are.
    virtual std::optional<std::vector<bool>> AskChoices(const TChoiceRequest& Request) { return Request.Ticked; }
    // Shows the list; the index of the line the user picked, or nullopt when
    // the list was closed. A host without such a list picks none.
    virtual std::optional<std::size_t> PickFromList(const TListRequest& Request)
    {
        (void)Request;
        return std::nullopt;
    }
    virtual void ShowAbout(const TAboutInfo& About) = 0;
    // Opens the file with the desktop's program for it; false when no program
    // could be started for it.
    virtual bool ShellOpen(const std::string& Path) = 0;
    // Shows the file selected in its folder; the result is ignored.
    virtual void ShowInFolder(const std::string& Path) = 0;
    // Asks the window to close (which passes through the editor's close query).
    virtual void CloseWindow() = 0;
    // The local time that files written now are stamped with.
    virtual TDateTime Now() = 0;
};
