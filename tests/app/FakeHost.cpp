/*
 * Implements the scripted host's dialog calls. Each call first records its request. It then takes
 * the next queued answer from the front, or returns the "closed" value when the queue is empty:
 * None, an empty file result, false or nullopt. Bidder answers are queued as functions that edit
 * the shown form and report whether OK was accepted.
 */
#include "FakeHost.h"

TDlgButton TFakeHost::ShowMessage(const TMessageRequest& Request)
{
    Messages.push_back(Request);
    // An empty queue answers None, so an unexpected message does not stop the test but stays
    // visible in Messages.
    if (MessageAnswers.empty())
        return TDlgButton::None;
    TDlgButton answer = MessageAnswers.front();
    MessageAnswers.pop_front();
    return answer;
}

TFileDialogResult TFakeHost::ShowFileDialog(const TFileDialogRequest& Request)
{
    FileDialogs.push_back(Request);
    if (FileAnswers.empty())
        return {};
    TFileDialogResult answer = FileAnswers.front();
    FileAnswers.pop_front();
    return answer;
}

bool TFakeHost::RunBieterDialog(TBieterForm& Form)
{
    // The form is recorded before the answer edits it, as it was shown.
    BieterForms.push_back(Form);
    if (BieterAnswers.empty())
        return false;
    auto answer = std::move(BieterAnswers.front());
    BieterAnswers.pop_front();
    return answer(Form);
}

void TFakeHost::AnswerBieter(std::array<std::u16string, TBieterForm::FieldCount> Texts)
{
    // Texts is captured by value, so the queued answer keeps its own copy.
    BieterAnswers.push_back([this, Texts](TBieterForm& Form) {
        Form.Texts = Texts;
        // The dialog stays open while the form refuses; the user then gives up.
        return Form.OkClick(*this);
    });
}

void TFakeHost::CancelBieter()
{
    // Cancelling leaves the form unchanged and reports that OK was not clicked.
    BieterAnswers.push_back([](TBieterForm&) { return false; });
}

std::optional<std::u16string> TFakeHost::AskText(const TTextRequest& Request)
{
    TextRequests.push_back(Request);
    if (TextAnswers.empty())
        return std::nullopt;
    std::optional<std::u16string> answer = std::move(TextAnswers.front());
    TextAnswers.pop_front();
    return answer;
}
