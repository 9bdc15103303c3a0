/*
 * Serves the editor core's requests for messages, files, texts, choices and lists as modal Qt
 * dialogs over the main window, and returns their results in the core's types. Core and Qt buttons
 * are mapped both ways through one table, and CR LF texts are converted for display. The file
 * dialog turns the core's "Name|patterns" filter string into Qt name filters and keeps the default
 * suffix in step with the chosen filter. Shell actions open files through the desktop and show
 * them in a file manager, using Explorer on Windows and D-Bus elsewhere, with a fallback to
 * opening the folder.
 */
#include "gui/QtEditorHost.h"

#include "app/BieterForm.h"
#include "gui/FrmBieter.h"
#include "gui/QtText.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include <utility>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace {

// The dialog buttons of the core and Qt's, one pair each.
constexpr std::pair<TDlgButton, QMessageBox::StandardButton> kButtons[] = {
    {TDlgButton::OK, QMessageBox::Ok},
    {TDlgButton::Yes, QMessageBox::Yes},
    {TDlgButton::No, QMessageBox::No},
    {TDlgButton::Cancel, QMessageBox::Cancel},
};

QMessageBox::StandardButton QtButton(TDlgButton B)
{
    // A linear search of the four pairs; a core button without a pair gives NoButton.
    for (const auto& [dlg, qt] : kButtons)
        if (dlg == B)
            return qt;
    return QMessageBox::NoButton;
}

TDlgButton DlgButton(QMessageBox::StandardButton B)
{
    // The reverse of QtButton; any Qt button outside the table, NoButton included, gives None.
    for (const auto& [dlg, qt] : kButtons)
        if (qt == B)
            return dlg;
    return TDlgButton::None;
}

QMessageBox::Icon IconOf(TDlgType Type)
{
    switch (Type) {
    case TDlgType::Information:
        return QMessageBox::Information;
    case TDlgType::Warning:
        return QMessageBox::Warning;
    case TDlgType::Error:
        return QMessageBox::Critical;
    case TDlgType::Confirmation:
        return QMessageBox::Question;
    case TDlgType::Plain:
        break;
    }
    // Plain and any value not handled above get no icon.
    return QMessageBox::NoIcon;
}

// Core texts break lines with CR LF; Qt's plain text wants LF alone.
QString DisplayText(std::u16string_view S)
{
    return QStr(S).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The extension that each filter entry gives a name typed without one: that of
// its first pattern, spelt as the entry's name shows it ("GAEB 2000 Angebot
// (*.P84)|*.p84" gives P84) or as the requested default extension; none for
// patterns such as "*.*".
QStringList FilterSuffixes(const TFileDialogRequest& Request)
{
    // Entries come as name and pattern pairs, so the loop steps by two and skips a trailing name
    // that has no patterns.
    const QStringList parts = QStr(Request.Filter).split(QLatin1Char('|'));
    const QString defaultExt = QStr(Request.DefaultExt);
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Only the first ";"-separated pattern counts; a pattern that is not "*." followed by a
        // literal extension yields an empty suffix, and the dialog then adds none.
        QString ext = parts[i + 1].section(QLatin1Char(';'), 0, 0).trimmed();
        if (!ext.startsWith(QLatin1String("*.")) || ext.mid(2).contains(QLatin1Char('*')) ||
            ext.mid(2).contains(QLatin1Char('?'))) {
            result << QString();
            continue;
        }
        ext = ext.mid(2);
        // The spelling is taken from the name when the name shows the pattern (ignoring case),
        // else from DefaultExt when the two match ignoring case, else from the pattern as written;
        // one entry per pair keeps the indexes equal to those of QtNameFilters.
        const qsizetype shown = parts[i].indexOf(QLatin1String("*.") + ext, 0, Qt::CaseInsensitive);
        if (shown >= 0)
            ext = parts[i].mid(shown + 2, ext.size());
        else if (ext.compare(defaultExt, Qt::CaseInsensitive) == 0)
            ext = defaultExt;
        result << ext;
    }
    return result;
}

// A modal list under a prompt with an accept and a reject button.
struct TListDialog {
    // Held by value, so the dialog and its child widgets live for the scope of one request.
    QDialog Dialog;
    // A child of Dialog, which deletes it.
    QListWidget* List;

    TListDialog(QWidget* Parent, std::u16string_view Title, std::u16string_view Prompt, std::u16string_view Accept,
                std::u16string_view Reject)
        : Dialog(Parent)
    {
        Dialog.setWindowTitle(QStr(Title));
        auto* layout = new QVBoxLayout(&Dialog);
        auto* prompt = new QLabel(DisplayText(Prompt), &Dialog);
        prompt->setWordWrap(true);
        layout->addWidget(prompt);
        List = new QListWidget(&Dialog);
        layout->addWidget(List);
        auto* buttons = new QDialogButtonBox(&Dialog);
        buttons->addButton(QStr(Accept), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStr(Reject), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
        layout->addWidget(buttons);
    }
};

} // namespace

TQtEditorHost::TQtEditorHost(QWidget* AWindow) : FWindow(AWindow) {}

QString TQtEditorHost::MessageTitle(TDlgType Type)
{
    switch (Type) {
    case TDlgType::Information:
        return QStringLiteral("Information");
    case TDlgType::Warning:
        return QStringLiteral("Warnung");
    case TDlgType::Error:
        return QStringLiteral("Fehler");
    case TDlgType::Confirmation:
        return QStringLiteral("Bestätigung");
    case TDlgType::Plain:
        break;
    }
    // Plain and any unhandled type get the program title.
    return QStringLiteral("Brisolt Editor");
}

TDlgButton TQtEditorHost::ShowMessage(const TMessageRequest& Request)
{
    QMessageBox box(IconOf(Request.Type), MessageTitle(Request.Type), DisplayText(Request.Text),
                    QMessageBox::NoButton, FWindow);
    box.setTextFormat(Qt::PlainText);
    // A request without buttons still gets OK, so the box can always be answered.
    std::vector<TDlgButton> buttons = Request.Buttons;
    if (buttons.empty())
        buttons.push_back(TDlgButton::OK);
    for (TDlgButton b : buttons)
        box.addButton(QtButton(b));
    // The default applies only when it is among the added buttons; otherwise box.button gives
    // null.
    if (QAbstractButton* def = box.button(QtButton(Request.Default)))
        box.setDefaultButton(qobject_cast<QPushButton*>(def));
    // Esc and the window's close box answer Cancel where it is offered, else
    // No, else the only button; a question without either cannot be escaped.
    for (TDlgButton esc : {TDlgButton::Cancel, TDlgButton::No, TDlgButton::OK})
        if (QAbstractButton* b = box.button(QtButton(esc))) {
            // OK becomes the escape only when it is the single button. Examples: Yes and No escape
            // with No; OK alone escapes with OK; Yes and OK have no escape.
            if (esc != TDlgButton::OK || buttons.size() == 1)
                box.setEscapeButton(b);
            break;
        }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // A box closed without a clicked button answers None.
    return clicked ? DlgButton(box.standardButton(clicked)) : TDlgButton::None;
}

QStringList TQtEditorHost::QtNameFilters(std::u16string_view Filter)
{
    const QStringList parts = QStr(Filter).split(QLatin1Char('|'));
    QStringList result;
    // Example: "Texte|*.txt; *.log" gives "Texte (*.txt *.log)", with patterns trimmed and empty
    // ones dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        result << parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

TFileDialogResult TQtEditorHost::ShowFileDialog(const TFileDialogRequest& Request)
{
    QFileDialog dlg(FWindow, QStr(Request.Title));
#ifndef _WIN32
    // Qt's own dialog: German through Qt's translation whatever the desktop's
    // language, and the same on every desktop.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
#endif
    dlg.setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog accepts a name that does not exist only when MustExist is false; saving
    // always allows a new name.
    dlg.setFileMode(Request.Save ? QFileDialog::AnyFile
                                 : (Request.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    // The filter's name already shows its patterns, as in "GAEB 2000 (*.P83)".
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !Request.OverwritePrompt);
    // GAEB files come with upper- and lower-case extensions alike.
    dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
    const QStringList filters = QtNameFilters(Request.Filter);
    dlg.setNameFilters(filters);
    // An out-of-range SelectedFilter leaves the dialog's first filter selected.
    if (Request.SelectedFilter >= 0 && Request.SelectedFilter < filters.size())
        dlg.selectNameFilter(filters[Request.SelectedFilter]);
    // StartDir and Path are UTF-8 strings; a start directory that does not exist is ignored.
    if (!Request.StartDir.empty() && QDir(QStrUtf8(Request.StartDir)).exists())
        dlg.setDirectory(QStrUtf8(Request.StartDir));
    if (!Request.ProposedName.empty())
        dlg.selectFile(QStr(Request.ProposedName));
    // A name typed without extension gets the one of the filter selected at
    // that moment, before the dialog checks for an existing file.
    const QStringList suffixes = FilterSuffixes(Request);
    // The dialog names a filter by its visible part alone when it hides the patterns.
    const auto indexOf = [&](const QString& Name) -> int {
        // A filter is found by its full text or by its visible name followed by " ("; no match
        // gives -1.
        for (qsizetype i = 0; i < filters.size(); ++i)
            if (filters[i] == Name || filters[i].startsWith(Name + QLatin1String(" (")))
                return int(i);
        return -1;
    };
    const auto followFilter = [&](const QString& Name) {
        const int i = indexOf(Name);
        // suffixes and filters share indexes, since both are built one entry per name and pattern
        // pair; an unknown filter clears the default suffix.
        dlg.setDefaultSuffix(i >= 0 ? suffixes[i] : QString());
    };
    // Set once for the initially selected filter, then again on each filterSelected signal.
    followFilter(dlg.selectedNameFilter());
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, followFilter);

    // Room for name, size and date: Qt's own dialog opens too small for the
    // names of GAEB files and cuts its size column ("115...KiB").
    dlg.setViewMode(QFileDialog::Detail);
    QSize size(960, 600);
    if (FWindow && FWindow->screen())
        size = size.boundedTo(FWindow->screen()->availableGeometry().size() * 9 / 10);
    dlg.resize(size);
    // The first tree view found is the dialog's detail list; where none exists, this sizing is
    // skipped.
    if (auto* list = dlg.findChild<QTreeView*>()) {
        list->header()->setStretchLastSection(false);
        // The name column takes the spare width and the other columns fit their contents, so the
        // size column is not cut.
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < list->header()->count(); ++c)
            list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }

    TFileDialogResult result;
    // Cancelling, or accepting with no selection, returns the result untouched.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return result;
    result.Accepted = true;
    result.Path = Utf8(QDir::toNativeSeparators(dlg.selectedFiles().first()));
    // A filter name that cannot be matched falls back to index 0.
    result.SelectedFilter = std::max(0, indexOf(dlg.selectedNameFilter()));
    return result;
}

bool TQtEditorHost::RunBieterDialog(TBieterForm& Form)
{
    TfrmBieter dlg(Form, *this, FWindow);
    return dlg.exec() == QDialog::Accepted;
}

void TQtEditorHost::ShowAbout(const TAboutInfo& About)
{
    QMessageBox box(QMessageBox::NoIcon, QStr(About.Title), QString(), QMessageBox::Ok, FWindow);
    box.setTextFormat(Qt::PlainText);
    QPixmap logo(QStringLiteral(":/VELMARCLOGO"));
    // A missing logo leaves the box without an icon; scaling keeps the aspect ratio within 208 by
    // 110.
    if (!logo.isNull())
        box.setIconPixmap(logo.scaled(208, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    box.setText(QStr(About.Program) + QLatin1Char(' ') + QStr(About.Version));
    box.setInformativeText(DisplayText(About.Description) + QLatin1String("\n\n") + DisplayText(About.Licences));
    box.exec();
}

std::optional<std::u16string> TQtEditorHost::AskText(const TTextRequest& Request)
{
    QInputDialog dlg(FWindow);
    dlg.setWindowTitle(QStr(Request.Title));
    dlg.setLabelText(DisplayText(Request.Prompt));
    dlg.setTextValue(QStr(Request.Text));
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Abbrechen"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return U16(dlg.textValue());
}

std::optional<std::vector<bool>> TQtEditorHost::AskChoices(const TChoiceRequest& Request)
{
    TListDialog d(FWindow, Request.Title, Request.Prompt, Request.AcceptLabel, u"Abbrechen");
    for (std::size_t i = 0; i < Request.Items.size(); ++i) {
        auto* item = new QListWidgetItem(QStr(Request.Items[i]), d.List);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Items beyond the end of Ticked start unchecked.
        item->setCheckState(i < Request.Ticked.size() && Request.Ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
    d.Dialog.resize(720, 420);
    if (d.Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<bool> ticks;
    // One flag per list item in list order, matching the order of Request.Items.
    for (int i = 0; i < d.List->count(); ++i)
        ticks.push_back(d.List->item(i)->checkState() == Qt::Checked);
    return ticks;
}

std::optional<std::size_t> TQtEditorHost::PickFromList(const TListRequest& Request)
{
    TListDialog d(FWindow, Request.Title, Request.Prompt, u"Anzeigen", u"Schließen");
    for (const std::u16string& item : Request.Items)
        d.List->addItem(QStr(item));
    if (d.List->count() > 0)
        d.List->setCurrentRow(0);
    // A double click accepts just like the accept button, with the clicked item as the current
    // row.
    QObject::connect(d.List, &QListWidget::itemDoubleClicked, &d.Dialog, &QDialog::accept);
    d.Dialog.resize(760, 460);
    // An accepted dialog with no current row, as with an empty list, also gives no choice.
    if (d.Dialog.exec() != QDialog::Accepted || d.List->currentRow() < 0)
        return std::nullopt;
    return static_cast<std::size_t>(d.List->currentRow());
}

bool TQtEditorHost::ShellOpen(const std::string& Path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QStrUtf8(Path)));
}

void TQtEditorHost::ShowInFolder(const std::string& Path)
{
#ifdef _WIN32
    // Explorer's /select, argument opens the folder with the file selected; the path is quoted
    // because it may contain spaces.
    const std::wstring params = L"/select,\"" + QStrUtf8(Path).toStdWString() + L"\"";
    ShellExecuteW(nullptr, L"open", L"explorer.exe", params.c_str(), nullptr, SW_SHOWNORMAL);
#else
    // The file managers of the free desktops select a file through this call;
    // without one the folder is opened by whatever program handles folders.
    const QString file = QFileInfo(QStrUtf8(Path)).absoluteFilePath();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is sent empty.
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // Blocks for at most 3000 ms; an error reply or a timeout falls through to opening the
        // containing folder.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
#endif
}

void TQtEditorHost::CloseWindow()
{
    // FWindow is a QPointer, so a deleted window makes this do nothing.
    if (FWindow)
        FWindow->close();
}

TDateTime TQtEditorHost::Now()
{
    // The global qualifier calls the free Now function rather than this method.
    return ::Now();
}
