#pragma once

// The bidder details dialog: five fields over the core's form model, which
// decides whether "Übernehmen" may close it.

#include <QDialog>

#include <array>

class IEditorHost;
class QLabel;
class QLineEdit;
class QPushButton;
class TBieterForm;

class TfrmBieter : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 480;
    static constexpr int ClientHeight = 400;

    // Shows AForm's texts; AHost answers the form's messages.
    TfrmBieter(TBieterForm& AForm, IEditorHost& AHost, QWidget* AParent);

    // "Übernehmen": the boxes' texts go into the form, which decides.
    void OkClick();

    QLabel* lblHint = nullptr;
    std::array<QLineEdit*, 5> FEdits{};
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TBieterForm& FForm;
    IEditorHost& FHost;
};
