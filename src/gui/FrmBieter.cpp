/*
 * The bidder details dialog, built with fixed geometry. The constructor copies TBieterForm's
 * caption, hint, labels and texts into a fixed-size dialog with one label and edit box per field.
 * OkClick copies the boxes back into the form and lets TBieterForm::OkClick decide; it closes the
 * dialog only on a true answer. "Abbrechen" rejects without copying anything, so the form keeps
 * its old texts.
 */
#include "gui/FrmBieter.h"

#include "app/BieterForm.h"
#include "app/EditorHost.h"
#include "gui/QtText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <exception>

TfrmBieter::TfrmBieter(TBieterForm& AForm, IEditorHost& AHost, QWidget* AParent)
    : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      FForm(AForm), FHost(AHost)
{
    setWindowTitle(QStr(FForm.Caption));
    setFixedSize(ClientWidth, ClientHeight);
    setSizeGripEnabled(false);

    lblHint = new QLabel(QStr(FForm.Hint), this);
    lblHint->setTextFormat(Qt::PlainText);
    lblHint->setGeometry(16, 12, 448, 24);

    const auto& labels = TBieterForm::Labels();
    const auto& widths = TBieterForm::EditWidths();
    for (int i = 0; i < TBieterForm::FieldCount; ++i) {
        auto* label = new QLabel(QStr(labels[i]), this);
        label->setTextFormat(Qt::PlainText);
        // The fields are 58 px apart. Field i has its label at y = 44 + 58 i and its 28 px box at
        // 64 + 58 i. The fifth box therefore ends at y = 324, above the button bar, which starts
        // at y = 348.
        label->setGeometry(16, 44 + 58 * i, 440, 20);
        FEdits[i] = new QLineEdit(QStr(FForm.Texts[i]), this);
        FEdits[i]->setGeometry(16, 64 + 58 * i, widths[i], 28);
        FEdits[i]->setAccessibleName(QStr(labels[i]));
        label->setBuddy(FEdits[i]);
    }

    auto* buttonBar = new QWidget(this);
    buttonBar->setGeometry(0, ClientHeight - 52, ClientWidth, 52);
    btnOk = new QPushButton(QStringLiteral("Übernehmen"), buttonBar);
    btnOk->setGeometry(ClientWidth - 236, 12, 110, 28);
    // Enter anywhere in the boxes presses "Übernehmen"; "Abbrechen" never becomes the default.
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), buttonBar);
    btnCancel->setGeometry(ClientWidth - 118, 12, 102, 28);
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TfrmBieter::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The tab order runs from the last box to the two buttons, so Tab goes on from the fields to
    // "Übernehmen" and then "Abbrechen".
    setTabOrder(FEdits[4], btnOk);
    setTabOrder(btnOk, btnCancel);
    FEdits[0]->setFocus(Qt::OtherFocusReason);
}

void TfrmBieter::OkClick()
{
    for (int i = 0; i < TBieterForm::FieldCount; ++i)
        FForm.Texts[i] = U16(FEdits[i]->text());
    bool ok = false;
    // A failure inside the form is reported through the host. ok then stays false and the dialog
    // stays open.
    try {
        ok = FForm.OkClick(FHost);
    } catch (const std::exception& e) {
        TMessageRequest r;
        r.Type = TDlgType::Error;
        r.Text = u"Ein unerwarteter Fehler ist aufgetreten:\r\n\r\n" + U16(QString::fromUtf8(e.what()));
        r.Buttons = {TDlgButton::OK};
        FHost.ShowMessage(r);
    }
    // When the form says no, focus returns to the first box so the user can correct the input.
    if (ok)
        accept();
    else
        FEdits[0]->setFocus(Qt::OtherFocusReason);
}
