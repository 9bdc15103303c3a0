#pragma once

// A scripted desktop for editor tests: answers come from queues, every call is
// recorded. An empty queue answers "closed without a choice" (and the test sees
// the unexpected call in the record).

#include "app/BieterForm.h"
#include "app/EditorHost.h"

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TFakeHost : public IEditorHost {
public:
    // Queued answers.
    std::deque<TDlgButton> MessageAnswers;
    std::deque<TFileDialogResult> FileAnswers;
    // The bidder dialog: the texts the user types (nullopt-like empty function
    // cancels). Each answer edits the form and returns whether OK was clicked.
    std::deque<std::function<bool(TBieterForm&)>> BieterAnswers;
    // Texts the user types into AskText; nullopt cancels (as does an empty queue).
    std::deque<std::optional<std::u16string>> TextAnswers;
    // Ticks the user leaves in AskChoices; nullopt cancels (as does an empty queue).
    std::deque<std::optional<std::vector<bool>>> ChoiceAnswers;
    // The line the user picks in PickFromList; nullopt closes the list (as does an empty queue).
    std::deque<std::optional<std::size_t>> ListAnswers;
    bool ShellOpenWorks = true;

    // Recorded calls.
    std::vector<TMessageRequest> Messages;
    std::vector<TFileDialogRequest> FileDialogs;
    std::vector<TBieterForm> BieterForms; // the form as it was shown
    std::vector<TAboutInfo> Abouts;
    std::vector<TTextRequest> TextRequests;
    std::vector<TChoiceRequest> ChoiceRequests;
    std::vector<TListRequest> ListRequests;
    std::vector<std::string> Opened;
    std::vector<std::string> ShownInFolder;
    int CloseRequests = 0;
    TDateTime Stamp{2026, 12, 13, 10, 30, 15};

    TDlgButton ShowMessage(const TMessageRequest& Request) override;
    TFileDialogResult ShowFileDialog(const TFileDialogRequest& Request) override;
    bool RunBieterDialog(TBieterForm& Form) override;
    void ShowAbout(const TAboutInfo& About) override { Abouts.push_back(About); }
    std::optional<std::u16string> AskText(const TTextRequest& Request) override;
    std::optional<std::vector<bool>> AskChoices(const TChoiceRequest& Request) override
    {
        ChoiceRequests.push_back(Request);
        if (ChoiceAnswers.empty())
            return std::nullopt;
        auto answer = ChoiceAnswers.front();
        ChoiceAnswers.pop_front();
        return answer;
    }
    std::optional<std::size_t> PickFromList(const TListRequest& Request) override
    {
        ListRequests.push_back(Request);
        if (ListAnswers.empty())
            return std::nullopt;
        auto answer = ListAnswers.front();
        ListAnswers.pop_front();
        return answer;
    }
    bool ShellOpen(const std::string& Path) override
    {
        Opened.push_back(Path);
        return ShellOpenWorks;
    }
    void ShowInFolder(const std::string& Path) override { ShownInFolder.push_back(Path); }
    void CloseWindow() override { ++CloseRequests; }
    TDateTime Now() override { return Stamp; }

    // Helpers for queueing.
    void AnswerFile(const std::string& Path, int Filter = 0) { FileAnswers.push_back({true, Path, Filter}); }
    void CancelFile() { FileAnswers.push_back({}); }
    // The user types these five texts and clicks "Übernehmen" (repeated while OkClick refuses: then cancels).
    void AnswerBieter(std::array<std::u16string, TBieterForm::FieldCount> Texts);
    void CancelBieter();
};
