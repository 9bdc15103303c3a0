/*
 * The editor's main window, which keeps no document state of its own. It builds the menus, a
 * header band, a wrapping toolbar, a splitter with the LV table above the detail pane, a totals
 * footer and a hidden findings dock. Every user action goes through Forward: Forward runs one step
 * on TEditorCore, reports any exception, then calls SyncFromCore to copy the core's TEditorView
 * into the widgets. FSyncing marks that copy, so signals the widgets raise because of it are not
 * sent back; FInCellCommit and FInMemoChange keep the sync from overwriting an edit that is still
 * under way.
 */
#include "gui/FrmEditor.h"

#include "app/AppSettings.h"
#include "app/EditorCore.h"
#include "app/LangtextDisplay.h"
#include "gui/CommandKeys.h"
#include "gui/FlowLayout.h"
#include "gui/FrmChecks.h"
#include "gui/FrmEntries.h"
#include "gui/LangtextView.h"
#include "gui/LvTableModel.h"
#include "gui/LvTableView.h"
#include "gui/QtEditorHost.h"
#include "gui/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

// Default pixel widths of the six table columns, in lc order. They are used when the settings do
// not hold exactly one width per column.
const int TFrmEditor::ColumnWidths[6] = {96, 520, 100, 64, 110, 120};

namespace {

// Colours are AARRGGBB with full alpha, read by QColor::fromRgba.
constexpr QRgb clWindow = 0xFFF7F7F7;
constexpr QRgb clBand = 0xFFFFFFFF;
constexpr QRgb clAccent = 0xFF529F35;
constexpr QRgb clSeparator = 0xFFC0C0C0;
constexpr QRgb clTitle = 0xFF8C8F8B;
constexpr QRgb clGrey = 0xFF6B6B6B;
constexpr QRgb clBlack = 0xFF000000;
constexpr QRgb clHint = 0xFFFF8C00;
constexpr QRgb clNotFound = 0xFFB3261E;

// The blank line separates this intro from the exception text that follows it.
const char16_t* const UnexpectedIntro = u"Ein unerwarteter Fehler ist aufgetreten:\r\n\r\n";

void Fill(QWidget* W, QRgb Colour)
{
    QPalette p = W->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(Colour));
    W->setPalette(p);
    // Without auto-fill, a plain QWidget does not paint its Window colour and the parent's
    // background shows through.
    W->setAutoFillBackground(true);
}

void Style(QLabel* L, int PixelSize, bool Bold, QRgb Colour)
{
    QFont f = L->font();
    f.setPixelSize(PixelSize);
    f.setBold(Bold);
    L->setFont(f);
    QPalette p = L->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(Colour));
    L->setPalette(p);
    // Plain text, so a file name or item text that contains markup is shown literally.
    L->setTextFormat(Qt::PlainText);
    L->setWordWrap(false);
}

// A label that cuts too long a text with an ellipsis. It keeps the whole text,
// which is what a screen reader reads.
class TElideLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets layouts shrink the label below its text; paintEvent then elides
    // what does not fit.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        const QRect r = contentsRect();
        // Draws the elided text on a single line; text() itself keeps the whole string.
        p.drawText(r, int(alignment() | Qt::TextSingleLine), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

// The logo, scaled to fit its box with its proportions kept.
class TLogo : public QWidget {
public:
    explicit TLogo(QWidget* AParent) : QWidget(AParent), FPicture(QStringLiteral(":/VELMARCLOGO")) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // When the resource cannot be loaded, the box stays empty.
        if (FPicture.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize s = FPicture.size().scaled(size(), Qt::KeepAspectRatio);
        p.drawPixmap(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), FPicture);
    }

private:
    QPixmap FPicture;
};

// A control that stands in a row with margins around it.
void AddWithMargins(QBoxLayout* Row, QWidget* W, int Left, int Right)
{
    Row->addSpacing(Left);
    Row->addWidget(W, 0, Qt::AlignVCenter);
    Row->addSpacing(Right);
}

std::vector<std::string> LocalFiles(const QMimeData* Data)
{
    std::vector<std::string> files;
    // Only local file URLs count: a drag of other URLs gives an empty list, and so does null data.
    // Paths go to the core as UTF-8 with native separators.
    if (Data && Data->hasUrls())
        for (const QUrl& url : Data->urls())
            if (url.isLocalFile())
                files.push_back(Utf8(QDir::toNativeSeparators(url.toLocalFile())));
    return files;
}

} // namespace

TFrmEditor::TFrmEditor(TAppSettings& ASettings, std::vector<std::string> AArgs, TQtEditorHost* AHost,
                       QWidget* AParent)
    : QMainWindow(AParent), FSettings(ASettings), FArgs(std::move(AArgs))
{
    // Without a supplied host the window creates and owns one. The host learns the window before
    // the core is built on it.
    if (!AHost) {
        FOwnHost = std::make_unique<TQtEditorHost>(this);
        AHost = FOwnHost.get();
    }
    FHost = AHost;
    FHost->SetWindow(this);
    FCore = std::make_unique<TEditorCore>(*FHost, ASettings);

    setWindowTitle(QStr(TEditorCore::ProgramName));
    resize(1220, 820);
    // Saved sizes are kept only when both are positive, and never go below 400 × 300. The window
    // is then cut to the screen's available area and centred.
    if (ASettings.WindowWidth > 0 && ASettings.WindowHeight > 0)
        resize(std::max(ASettings.WindowWidth, 400), std::max(ASettings.WindowHeight, 300));
    if (QScreen* s = screen()) {
        // On a screen smaller than the window (a notebook at scale 2) the
        // window fits the screen instead of reaching past its edges.
        const QRect avail = s->availableGeometry();
        resize(std::min(width(), avail.width()), std::min(height(), avail.height()));
        move(avail.center() - rect().center());
    }
    setAcceptDrops(true);

    // BuildMenu must come first: the toolbar buttons trigger the menu's actions, and a button
    // built with a null action stays unconnected.
    BuildMenu();
    BuildLayout();
    dckChecks = new TFrmChecks(this);
    addDockWidget(Qt::BottomDockWidgetArea, dckChecks);
    // The dock stays hidden until the core's ShowChecks flag changes (see SyncFromCore).
    dckChecks->hide();
    dckChecks->OnActivate = [this](int Row) { Forward([this, Row] { FCore->GotoFinding(Row); }); };
    // Going through Forward also runs the first SyncFromCore, which fills every widget from the
    // core's view.
    Forward([this] { FCore->ApplyEditMode(); });

    tmrStart = new QTimer(this);
    tmrStart->setSingleShot(true);
    tmrStart->setInterval(300);
    // The command-line arguments reach the core only once, 300 ms after construction, when the
    // event loop is already running.
    connect(tmrStart, &QTimer::timeout, this, [this] {
        tmrStart->stop();
        Forward([this] { FCore->StartTimer(FArgs); });
    });
    tmrStart->start();
}

TFrmEditor::~TFrmEditor()
{
    // Hiding and focus changes while the widgets go raise signals; the core
    // (a member, gone before the widgets) must not hear them.
    FDestroying = true;
    // The table reads the core while it is torn down; let it go first.
    delete Grid;
    Grid = nullptr;
}

QAction* TFrmEditor::AddAction(QMenu* Menu, const QString& Text, const QKeySequence& Key,
                               std::function<void()> Command)
{
    QAction* a = Menu->addAction(Text);
    if (!Key.isEmpty())
        a->setShortcut(Key);
    // Every menu command runs inside Forward, so its errors are shown and the widgets are synced
    // after it.
    connect(a, &QAction::triggered, this, [this, Command = std::move(Command)] { Forward(Command); });
    return a;
}

void TFrmEditor::BuildMenu()
{
    // The lambdas hold a reference to this core object for the window's lifetime.
    TEditorCore& c = *FCore;
    // Application shortcuts: they win over the line edits' own bindings (the
    // VAT box must not swallow Ctrl+E), see eventFilter.
    QMenu* mFile = menuBar()->addMenu(QStringLiteral("&Datei"));
    miOpen = AddAction(mFile, QStringLiteral("Ö&ffnen …"), QKeySequence(Qt::CTRL | Qt::Key_O), [&c] { c.CmdOpen(); });
    mnuRecent = mFile->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    // The recent-files menu is rebuilt each time it opens, so it always shows the core's current
    // list.
    connect(mnuRecent, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    miSave = AddAction(mFile, QStringLiteral("&Speichern"), QKeySequence(Qt::CTRL | Qt::Key_S), [&c] { c.CmdSave(); });
    AddAction(mFile, QStringLiteral("Speichern &unter …"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
              [&c] { c.CmdSaveAs(); });
    mFile->addSeparator();
    miExport = AddAction(mFile, QStringLiteral("Angebot e&xportieren (DA 84) …"), QKeySequence(Qt::CTRL | Qt::Key_E),
                         [&c] { c.CmdExport(); });
    miPdf = AddAction(mFile, QStringLiteral("&PDF erstellen …"), QKeySequence(Qt::CTRL | Qt::Key_P), [&c] { c.CmdPdf(); });
    mFile->addSeparator();
    AddAction(mFile, QStringLiteral("Preisvorlage exportieren (&CSV, Excel) …"), {}, [&c] { c.CmdExportPriceCsv(); });
    AddAction(mFile, QStringLiteral("Preise &importieren (CSV) …"), {}, [&c] { c.CmdImportPriceCsv(); });
    AddAction(mFile, QStringLiteral("Preise über&nehmen aus …"), {}, [&c] { c.CmdImportPrices(); });
    AddAction(mFile, QStringLiteral("LV &vergleichen …"), {}, [&c] { c.CmdCompareLv(); });
    mFile->addSeparator();
    AddAction(mFile, QStringLiteral("&Beenden"), QKeySequence(Qt::CTRL | Qt::Key_Q), [&c] { c.CmdExit(); });

    QMenu* mEdit = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    miUndo = AddAction(mEdit, QStringLiteral("&Rückgängig"), QKeySequence(Qt::CTRL | Qt::Key_Z), [&c] { c.CmdUndo(); });
    miRedo = AddAction(mEdit, QStringLiteral("&Wiederholen"), QKeySequence(Qt::CTRL | Qt::Key_Y), [&c] { c.CmdRedo(); });
    // This replaces the single shortcut given above; redo answers to both Ctrl+Y and Ctrl+Shift+Z.
    miRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    mEdit->addSeparator();
    // The find actions bypass AddAction: showing the bar is a widget matter, and FindNext forwards
    // to the core by itself.
    miFind = mEdit->addAction(QStringLiteral("&Suchen …"));
    miFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(miFind, &QAction::triggered, this, [this] { ShowFindBar(); });
    QAction* findNext = mEdit->addAction(QStringLiteral("W&eitersuchen"));
    findNext->setShortcut(QKeySequence(Qt::Key_F3));
    connect(findNext, &QAction::triggered, this, [this] { FindNext(true); });
    QAction* findPrev = mEdit->addAction(QStringLiteral("Rückwärts su&chen"));
    findPrev->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(findPrev, &QAction::triggered, this, [this] { FindNext(false); });
    mEdit->addSeparator();
    // The core sets the check mark (ApplyEditMode); the click only forwards.
    miEdit = AddAction(mEdit, QStringLiteral("Bearbeitungs&modus"), QKeySequence(Qt::CTRL | Qt::Key_B),
                       [&c] { c.ToggleEditMode(); });
    miEdit->setCheckable(true);
    mEdit->addSeparator();
    miNewPos = AddAction(mEdit, QStringLiteral("Neue &Position"), QKeySequence(Qt::Key_Insert), [&c] { c.NewPosition(); });
    miNewTitle = AddAction(mEdit, QStringLiteral("Neuer &Titel"), {}, [&c] { c.NewTitle(); });
    miDelete = AddAction(mEdit, QStringLiteral("&Löschen"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                         [&c] { c.DeleteCurrent(); });
    miUp = AddAction(mEdit, QStringLiteral("Nach &oben"), QKeySequence(Qt::ALT | Qt::Key_Up), [&c] { c.MoveCurrent(-1); });
    miDown = AddAction(mEdit, QStringLiteral("Nach &unten"), QKeySequence(Qt::ALT | Qt::Key_Down),
                       [&c] { c.MoveCurrent(+1); });

    QMenu* mBid = menuBar()->addMenu(QStringLiteral("&Angebot"));
    miBidder = AddAction(mBid, QStringLiteral("&Bieterangaben …"), {}, [&c] { c.CmdBidder(); });
    QAction* entries = mBid->addAction(QStringLiteral("Angaben im &Text …"));
    connect(entries, &QAction::triggered, this, [this] { ShowEntriesDialog(*this); });
    AddAction(mBid, QStringLiteral("Angebot e&xportieren (DA 84) …"), {}, [&c] { c.CmdExport(); });
    AddAction(mBid, QStringLiteral("Angebot &prüfen"), {}, [&c] { c.CmdCheckBid(); });

    QMenu* mHelp = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    AddAction(mHelp, QStringLiteral("Ü&ber Brisolt Editor …"), {}, [&c] { c.CmdAbout(); });
}

void TFrmEditor::FillRecentMenu()
{
    mnuRecent->clear();
    const std::vector<TRecentFile> files = FCore->RecentFiles();
    if (files.empty()) {
        // An empty list shows one disabled "(keine)" entry instead of an empty menu.
        mnuRecent->addAction(QStringLiteral("(keine)"))->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        // "&1 Rohbau.P83   /daten/LV": a digit to choose it, the name first.
        const QFileInfo info(QStrUtf8(files[i].Path));
        QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(DoubleAmpersands(info.fileName()));
        text += QStringLiteral("   ") + DoubleAmpersands(QDir::toNativeSeparators(info.absolutePath()));
        QAction* a = mnuRecent->addAction(text);
        // A file that no longer exists stays listed but cannot be chosen; the tooltip shows its
        // full path.
        a->setEnabled(files[i].Exists);
        a->setToolTip(QStrUtf8(files[i].Path));
        const int index = int(i);
        // The entry is reopened by its position in the core's list, captured at the time the menu
        // was built.
        connect(a, &QAction::triggered, this, [this, index] { Forward([this, index] { FCore->OpenRecent(index); }); });
    }
}

void TFrmEditor::BuildLayout()
{
    auto* central = new QWidget(this);
    Fill(central, clWindow);
    // Top to bottom: header, a 3 px accent line, toolbar, main area, footer. Only the main area
    // (stretch 1) grows with the window.
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildHeader());
    auto* accent = new QWidget(central);
    accent->setFixedHeight(3);
    Fill(accent, clAccent);
    column->addWidget(accent);
    column->addWidget(BuildToolbar());
    column->addWidget(BuildMainArea(), 1);
    column->addWidget(BuildFooter());
    setCentralWidget(central);
}

QWidget* TFrmEditor::BuildHeader()
{
    auto* band = new QWidget;
    band->setFixedHeight(66);
    Fill(band, clBand);
    imgLogo = new TLogo(band);
    imgLogo->setGeometry(12, 6, 104, 54);
    // Clicks pass through the logo to the band.
    imgLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblTitle = new QLabel(QStr(TEditorCore::ProgramName), band);
    Style(lblTitle, 19, true, clTitle);
    lblTitle->setGeometry(132, 8, 420, 28);
    lblFile = new TElideLabel(QStringLiteral("Keine Datei geöffnet"), band);
    Style(lblFile, 12, false, clGrey);
    lblFile->setGeometry(132, 36, 640, 20);
    // The file line takes the band's whole width (see eventFilter).
    band->installEventFilter(this);
    pnlHeader = band;
    return band;
}

QPushButton* TFrmEditor::AddToolButton(QLayout* Row, const QString& Text, int Width, QAction* Action, bool Bold)
{
    auto* b = new QPushButton(Text);
    // A size smaller than the table's text keeps the whole row, edit buttons
    // included, within the window's width with the wide fonts of Linux desktops.
    QFont f = b->font();
    f.setPixelSize(12);
    f.setBold(Bold);
    b->setFont(f);
    // A font that still needs more widens the button rather than cutting its text.
    b->setFixedSize(std::max(Width, b->fontMetrics().horizontalAdvance(QString(Text).remove(QLatin1Char('&'))) + 16), 30);
    // A click keeps the keyboard in the table; Tab still reaches the button.
    b->setFocusPolicy(Qt::TabFocus);
    // A null action leaves the button without a command.
    if (Action)
        connect(b, &QPushButton::clicked, Action, &QAction::trigger);
    Row->addWidget(b);
    return b;
}

QWidget* TFrmEditor::BuildToolbar()
{
    // One row on a wide window; on a narrow one the row wraps, so every
    // command stays on the screen.
    auto* band = new QWidget;
    Fill(band, clWindow);
    pnlToolbar = band;
    auto* flow = new TFlowLayout(band, 8, 4);
    flow->setContentsMargins(12, 8, 12, 8);

    AddToolButton(flow, QStringLiteral("Ö&ffnen …"), 96, miOpen);
    AddToolButton(flow, QStringLiteral("&Speichern"), 96, miSave);
    AddToolButton(flow, QStringLiteral("&PDF …"), 70, miPdf);
    AddToolButton(flow, QStringLiteral("B&ieterangaben …"), 128, miBidder);
    AddToolButton(flow, QStringLiteral("Angebot e&xportieren (DA 84) …"), 220, miExport, true);

    auto* separator = new QWidget;
    separator->setFixedSize(1, 30);
    Fill(separator, clSeparator);
    flow->addWidget(separator);

    chkEdit = new QCheckBox(QStringLiteral("Bearbeitungs&modus"));
    chkEdit->setFixedHeight(30);
    connect(chkEdit, &QCheckBox::toggled, this, [this](bool Checked) {
        // SyncFromCore sets this box itself; FSyncing keeps that change from being sent back to
        // the core as a user click.
        if (!FSyncing)
            Forward([this, Checked] { FCore->EditCheckChange(Checked); });
    });
    flow->addWidget(chkEdit);

    // These edit buttons are shown only in edit mode; SyncFromCore switches their visibility.
    btnAddPos = AddToolButton(flow, QStringLiteral("+ P&osition"), 92, miNewPos);
    btnAddTitle = AddToolButton(flow, QStringLiteral("+ &Titel"), 76, miNewTitle);
    btnDelete = AddToolButton(flow, QStringLiteral("&Löschen"), 80, miDelete);
    btnUp = AddToolButton(flow, QStringLiteral("▲"), 40, miUp);
    btnDown = AddToolButton(flow, QStringLiteral("▼"), 40, miDown);
    btnUp->setAccessibleName(QStringLiteral("Nach oben"));
    btnUp->setToolTip(QStringLiteral("Nach oben (Alt+Pfeil nach oben)"));
    btnDown->setAccessibleName(QStringLiteral("Nach unten"));
    btnDown->setToolTip(QStringLiteral("Nach unten (Alt+Pfeil nach unten)"));
    btnAddPos->setToolTip(QStringLiteral("Neue Position (Einfg)"));
    btnAddTitle->setToolTip(QStringLiteral("Neuer Titel"));
    btnDelete->setToolTip(QStringLiteral("Löschen (Strg+Entf)"));
    return band;
}

QWidget* TFrmEditor::BuildMainArea()
{
    Splitter = new QSplitter(Qt::Vertical);
    Splitter->setHandleWidth(6);
    // Neither pane can be dragged to nothing; both keep their minimum height of 80.
    Splitter->setChildrenCollapsible(false);
    Splitter->installEventFilter(this);

    // The table with the find bar above it.
    auto* tableArea = new QWidget;
    tableArea->setMinimumHeight(80);
    auto* tableColumn = new QVBoxLayout(tableArea);
    tableColumn->setContentsMargins(8, 6, 8, 2);
    tableColumn->setSpacing(4);

    pnlFind = new QWidget;
    auto* findRow = new QHBoxLayout(pnlFind);
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->setSpacing(6);
    auto* lblFind = new QLabel(QStringLiteral("&Suchen:"));
    edtFind = new QLineEdit;
    edtFind->setAccessibleName(QStringLiteral("Suchen"));
    edtFind->setPlaceholderText(QStringLiteral("OZ, Kurztext oder Langtext"));
    edtFind->setFixedWidth(280);
    // Drops are turned off on the box, so a dragged file reaches the window's dropEvent instead of
    // being pasted into it as text.
    edtFind->setAcceptDrops(false);
    // The filter handles Enter, Shift+Enter and Esc here, and hands the window's Ctrl keys back to
    // the window.
    edtFind->installEventFilter(this);
    lblFind->setBuddy(edtFind);
    auto* btnFindNext = new QPushButton(QStringLiteral("&Weiter"));
    btnFindNext->setToolTip(QStringLiteral("Weitersuchen (F3)"));
    connect(btnFindNext, &QPushButton::clicked, this, [this] { FindNext(true); });
    auto* btnFindPrev = new QPushButton(QStringLiteral("&Zurück"));
    btnFindPrev->setToolTip(QStringLiteral("Rückwärts suchen (Umschalt+F3)"));
    connect(btnFindPrev, &QPushButton::clicked, this, [this] { FindNext(false); });
    lblFindStatus = new QLabel;
    Style(lblFindStatus, 13, true, clNotFound);
    auto* btnFindClose = new QPushButton(QStringLiteral("×"));
    btnFindClose->setFixedWidth(30);
    btnFindClose->setAccessibleName(QStringLiteral("Suche schließen"));
    btnFindClose->setToolTip(QStringLiteral("Suche schließen (Esc)"));
    connect(btnFindClose, &QPushButton::clicked, this, [this] {
        pnlFind->hide();
        Grid->setFocus(Qt::OtherFocusReason);
    });
    findRow->addWidget(lblFind);
    findRow->addWidget(edtFind);
    findRow->addWidget(btnFindNext);
    findRow->addWidget(btnFindPrev);
    findRow->addWidget(lblFindStatus);
    findRow->addStretch(1);
    findRow->addWidget(btnFindClose);
    pnlFind->hide();
    tableColumn->addWidget(pnlFind);

    Grid = new TLvTableView(tableArea);
    Grid->setAccessibleName(QStringLiteral("Leistungsverzeichnis"));
    QFont gridFont = Grid->font();
    gridFont.setPixelSize(13);
    Grid->setFont(gridFont);
    // The model and the delegate are children of the grid, so they are destroyed along with it.
    GridModel = new TLvTableModel(*FCore, Grid);
    FDelegate = new TLvCellDelegate(
        *FCore,
        [this](int ACol, int ARow, const QString& AText) {
            // FInCellCommit is raised for the commit, so the sync it causes neither discards the
            // closing editor nor reloads the table under it. The answer tells the delegate whether
            // the core took the text. The reference capture works because Forward runs the step
            // before returning.
            bool taken = true;
            FInCellCommit = true;
            Forward([&] { taken = FCore->GridEditingDone(ACol, ARow, U16(AText)); });
            FInCellCommit = false;
            return taken;
        },
        Grid);
    // The core keeps the editor's text, so a command can commit it first.
    FDelegate->OnOpened = [this](int ACol, int ARow) {
        // Opening and typing go straight to the core without a sync: the editor's own text must
        // not be written back while it is being typed.
        FCore->CellEditorOpened(ACol, ARow);
        lblCellError->hide();
    };
    FDelegate->OnChanged = [this](const QString& AText) { FCore->CellEditorChanged(U16(AText)); };
    Grid->setModel(GridModel);
    Grid->setItemDelegate(FDelegate);
    // Saved widths are used only when there is one per column, each clamped to 30–2000 px; a saved
    // 5000 becomes 2000.
    const bool keptWidths = FSettings.ColumnWidths.size() == std::size_t(LvColumnCount);
    for (int c = 0; c < LvColumnCount; ++c)
        Grid->setColumnWidth(c, keptWidths ? std::clamp(FSettings.ColumnWidths[std::size_t(c)], 30, 2000) : ColumnWidths[c]);
    Grid->OnSubmitted = [this](int ACol, int ARow) { GridSubmitted(ACol, ARow); };
    Grid->OnEditorClosed = [this] { Forward([this] { FCore->CellEditorClosed(); }); };
    Grid->OnClear = [this](int ACol, int ARow) { Forward([this, ACol, ARow] { FCore->ClearCell(ACol, ARow); }); };
    // While the core holds a rejected entry, the editor stays open so the user can correct it.
    Grid->KeepEditorOpen = [this] { return FCore->View().CellEditing && !FCore->View().CellError.empty(); };
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { GridCurrentChanged(); });
    Grid->installEventFilter(this);
    tableColumn->addWidget(Grid, 1);
    lblCellError = new QLabel;
    Style(lblCellError, 13, true, clNotFound);
    lblCellError->setWordWrap(true);
    lblCellError->setAccessibleName(QStringLiteral("Eingabe nicht übernommen"));
    lblCellError->hide();
    tableColumn->addWidget(lblCellError);

    lblOpen = new QLabel(QStringLiteral("Bitte eine GAEB-Datei öffnen (Datei → Öffnen) oder in dieses Fenster ziehen."),
                         Grid);
    Style(lblOpen, 15, false, clGrey);
    lblOpen->setAlignment(Qt::AlignCenter);
    lblOpen->resize(700, 40);
    lblOpen->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The detail pane.
    auto* detail = new QWidget;
    detail->setMinimumHeight(80);
    Fill(detail, clBand);
    auto* detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(12, 8, 12, 8);
    detailColumn->setSpacing(0);
    lblDetailHead = new TElideLabel;
    Style(lblDetailHead, 14, true, clBlack);
    lblDetailHead->setFixedHeight(22);
    lblDetailInfo = new TElideLabel;
    Style(lblDetailInfo, 12, false, clGrey);
    lblDetailInfo->setFixedHeight(20);
    memoLang = new QPlainTextEdit;
    memoLang->setAccessibleName(QStringLiteral("Langtext"));
    memoLang->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memoLang->setReadOnly(true);
    memoLang->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Ctrl+Z and Ctrl+Y undo the editor's steps (long-text bursts included).
    memoLang->setUndoRedoEnabled(false);
    memoLang->setAcceptDrops(false);
    memoLang->installEventFilter(this);
    connect(memoLang, &QPlainTextEdit::textChanged, this, [this] {
        // FSyncing ignores the text that SyncFromCore puts in. FInMemoChange tells the sync that
        // follows the forwarded change to leave the memo's text alone.
        if (FSyncing)
            return;
        FInMemoChange = true;
        Forward([this] { FCore->MemoChange(U16(memoLang->toPlainText())); });
        FInMemoChange = false;
    });
    lblLangHint = new QLabel(
        QStringLiteral("Hinweis: Beim Ändern des Langtexts gehen Bilder und Formatierungen dieser Position verloren."));
    Style(lblLangHint, 11, false, clHint);
    lblLangHint->setFixedHeight(18);
    lblLangHint->hide();
    detailColumn->addWidget(lblDetailHead);
    detailColumn->addWidget(lblDetailInfo);
    detailColumn->addSpacing(4);
    langView = new TLangtextView;
    // The view reads the current item's paragraphs on demand; with no current item it gets null.
    langView->SetSource([this] { return FCore->Current() ? &FCore->Current()->Langtext.Paras() : nullptr; });
    langView->SetEntryClick([this](TComplementAt At) { Forward([this, At] { FCore->EditEntryAt(At); }); });
    // The rich view and the plain memo share the pane with equal stretch; SyncFromCore shows only
    // one of them at a time.
    detailColumn->addWidget(langView, 1);
    detailColumn->addWidget(memoLang, 1);
    detailColumn->addWidget(lblLangHint);

    Splitter->addWidget(tableArea);
    Splitter->addWidget(detail);
    // When the window or the room left by a dock shrinks, the table gives
    // three parts and the detail pane one, so the table keeps most of it.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 1);
    return Splitter;
}

QWidget* TFrmEditor::BuildFooter()
{
    // The totals take the width their texts need, so that the gross total
    // stays whole on a small screen.
    auto* band = new QWidget;
    band->setFixedHeight(44);
    // Horizontally Ignored: the footer's contents do not push up the window's minimum width.
    band->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Fill(band, clBand);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(0);
    lblNetto = new QLabel;
    Style(lblNetto, 14, true, clBlack);
    auto* lblZzgl = new QLabel(QStringLiteral("zzgl. &USt"));
    Style(lblZzgl, 13, false, clGrey);
    lblZzgl->setTextFormat(Qt::AutoText);
    edtUSt = new QLineEdit;
    edtUSt->setAccessibleName(QStringLiteral("USt-Satz in Prozent"));
    edtUSt->setFixedSize(48, 26);
    edtUSt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtUSt->setAcceptDrops(false);
    edtUSt->installEventFilter(this);
    lblZzgl->setBuddy(edtUSt);
    connect(edtUSt, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and on leaving the box; a rate set by SyncFromCore is not
        // sent back.
        if (!FSyncing)
            Forward([this] { FCore->UStChange(U16(edtUSt->text())); });
    });
    // Enter commits the rate and gives the keyboard back to the table.
    connect(edtUSt, &QLineEdit::returnPressed, this, [this] { Grid->setFocus(Qt::OtherFocusReason); });
    lblUSt = new QLabel;
    Style(lblUSt, 13, false, clGrey);
    lblBrutto = new QLabel;
    Style(lblBrutto, 14, true, clBlack);
    row->addWidget(lblNetto);
    row->addSpacing(28);
    row->addWidget(lblZzgl);
    AddWithMargins(row, edtUSt, 6, 2);
    row->addSpacing(4);
    row->addWidget(lblUSt);
    row->addSpacing(28);
    row->addWidget(lblBrutto);
    row->addStretch(1);
    return band;
}

void TFrmEditor::ShowUnexpected(const char* What)
{
    TMessageRequest r;
    r.Type = TDlgType::Error;
    r.Text = UnexpectedIntro + U16(QString::fromUtf8(What));
    r.Buttons = {TDlgButton::OK};
    r.Default = TDlgButton::OK;
    try {
        FHost->ShowMessage(r);
    } catch (...) {
        // Nothing more can be shown; the window goes on.
    }
}

void TFrmEditor::Forward(const std::function<void()>& AStep)
{
    // Once destruction has begun, no step runs and no sync happens.
    if (FDestroying)
        return;
    try {
        AStep();
    } catch (const std::exception& e) {
        ShowUnexpected(e.what());
    } catch (...) {
        ShowUnexpected("Unbekannter Fehler");
    }
    // The sync runs even after a failed step, with its own handler, so the widgets always show the
    // core's state as it now is.
    try {
        SyncFromCore();
    } catch (const std::exception& e) {
        ShowUnexpected(e.what());
    } catch (...) {
        ShowUnexpected("Unbekannter Fehler");
    }
}

void TFrmEditor::SyncFromCore()
{
    const TEditorView& v = FCore->View();
    // The previous value is restored by the guard's destructor, even on an exception. A nested
    // sync therefore leaves the flag raised for the outer one.
    const bool wasSyncing = FSyncing;
    FSyncing = true;
    struct TRestore {
        bool& Flag;
        bool Value;
        ~TRestore() { Flag = Value; }
    } restore{FSyncing, wasSyncing};

    setWindowTitle(QStr(v.Caption));
    lblFile->setText(QStr(v.lblFile));
    lblOpen->setVisible(v.lblOpenVisible);
    lblDetailHead->setText(QStr(v.lblDetailHead));
    lblDetailInfo->setText(QStr(v.lblDetailInfo));

    // The long-text editor is set only when the core shows something new: its
    // own keystrokes are forwarded as they come and must not be written back.
    const bool tableMoved = v.RowsVersion != FRowsVersion || v.CellsVersion != FCellsVersion;
    const void* item = FCore->Current();
    if (!FInMemoChange && (v.memoLang != FLastMemo || item != FLastMemoItem || tableMoved)) {
        // The core's CRLF line breaks become LF. The memo's text is replaced only when it really
        // differs.
        const QString text = QStr(v.memoLang).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (memoLang->toPlainText() != text)
            memoLang->setPlainText(text);
        FLastMemo = v.memoLang;
        FLastMemoItem = item;
        langView->Refresh();
    }
    // Visibility is switched only when it disagrees with the core. The hidden memo loses its
    // accessible name, so a screen reader does not find two long texts.
    if (const bool rich = ShowsRichLangtext(v); langView->isVisibleTo(this) != rich || memoLang->isVisibleTo(this) == rich) {
        if (rich)
            langView->Refresh(); // a text edited in the memo shows its new content
        langView->SetShown(rich);
        memoLang->setVisible(!rich);
        memoLang->setAccessibleName(rich ? QString() : QStringLiteral("Langtext"));
    }
    if (memoLang->isReadOnly() != v.memoLangReadOnly) {
        memoLang->setReadOnly(v.memoLangReadOnly);
        // setReadOnly changes the interaction flags, so the read-only case sets selection by mouse
        // and keyboard again.
        if (v.memoLangReadOnly)
            memoLang->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    lblLangHint->setVisible(v.lblLangHintVisible);

    lblNetto->setText(QStr(v.lblNetto));
    lblUSt->setText(QStr(v.lblUSt));
    lblBrutto->setText(QStr(v.lblBrutto));
    // The box is written only when the core's text changes, so a rate the user is typing is not
    // overwritten by each sync.
    if (v.edtUSt != FLastUSt) {
        FLastUSt = v.edtUSt;
        edtUSt->setText(QStr(v.edtUSt));
    }

    if (chkEdit->isChecked() != v.EditMode)
        chkEdit->setChecked(v.EditMode);
    // The menu's check mark always follows the core; clicking it only forwards the toggle.
    miEdit->setChecked(v.EditMode);
    for (QPushButton* b : {btnAddPos, btnAddTitle, btnDelete, btnUp, btnDown})
        b->setVisible(v.EditMode);

    miUndo->setEnabled(v.CanUndo);
    // The core's undo and redo texts become the menu captions, with a mnemonic on their first
    // letter.
    miUndo->setText(QLatin1Char('&') + DoubleAmpersands(QStr(v.UndoText)));
    miRedo->setEnabled(v.CanRedo);
    miRedo->setText(QLatin1Char('&') + DoubleAmpersands(QStr(v.RedoText)));
    lblFindStatus->setText(QStr(v.FindStatus));

    lblCellError->setText(QStr(v.CellError));
    lblCellError->setVisible(!v.CellError.empty());
    // The core committed the open cell before a command: its editor goes
    // without handing the text over again.
    if (!v.CellEditing && !FInCellCommit)
        Grid->DiscardEditor();

    SyncTable();

    if (dckChecks)
        dckChecks->Fill(FCore->Checks());
    // The dock is shown and raised whenever the flag changes value. When it was hidden and is
    // docked, it gets a quarter of the window, at least 140 px: 820 px high gives 205.
    if (dckChecks && v.ShowChecks != FShowChecks) {
        FShowChecks = v.ShowChecks;
        const bool wasHidden = dckChecks->isHidden();
        dckChecks->show();
        dckChecks->raise();
        // The list opens at a quarter of the window, leaving the table most of the rest.
        if (wasHidden && !dckChecks->isFloating())
            resizeDocks({dckChecks}, {std::max(140, height() / 4)}, Qt::Vertical);
    }

    // Focus moves to the table once for each change of the core's value, not on every sync.
    if (v.FocusGrid != FFocusGrid) {
        FFocusGrid = v.FocusGrid;
        Grid->setFocus(Qt::OtherFocusReason);
    }
}

// Brings the table up to the core's versions. A new RowsVersion reloads the whole model and refits
// the OZ column; a new CellsVersion only refreshes the visible rows. It then puts the current cell
// where the core says.
void TFrmEditor::SyncTable()
{
    const TEditorView& v = FCore->View();
    if (v.RowsVersion != FRowsVersion) {
        // Reloading here would pull the model from under the closing editor. The early return
        // leaves FRowsVersion old, so the deferred empty Forward sees the difference again and
        // reloads.
        if (FInCellCommit) {
            // The cell editor is closing; rebuild the table once it is gone.
            QTimer::singleShot(0, this, [this] { Forward([] {}); });
            return;
        }
        FRowsVersion = v.RowsVersion;
        FCellsVersion = v.CellsVersion;
        GridModel->Reload();
        FitOZColumn();
        // Forgetting the last selection makes the next selected cell scroll into view after a
        // reload.
        FSelRow = FSelCol = -1;
    } else if (v.CellsVersion != FCellsVersion) {
        FCellsVersion = v.CellsVersion;
        const int first = Grid->rowAt(0);
        const int last = Grid->rowAt(Grid->viewport()->height() - 1);
        // rowAt answers -1 past the rows; an empty top becomes row 0 and an empty bottom the last
        // row. With rows 40 to 49 on screen, only those are refreshed.
        GridModel->RowsChanged(first < 0 ? 0 : first, last < 0 ? GridModel->rowCount() - 1 : last);
    }
    // The selected row's colour and the edit mode's price cells are looks of
    // the core that no text change announces.
    Grid->viewport()->update();

    const int row = v.SelectedRow;
    const int col = v.SelectedCol;
    if (row >= 0 && row < GridModel->rowCount() && col >= 0 && col < LvColumnCount) {
        const QModelIndex index = GridModel->index(row, col);
        // Setting the same index again is skipped. Scrolling happens only when the core's
        // selection moved, so the user's own scrolling is left alone.
        if (Grid->currentIndex() != index)
            Grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        if (row != FSelRow || col != FSelCol)
            Grid->scrollTo(index);
    } else if (row < 0 && Grid->currentIndex().isValid()) {
        Grid->selectionModel()->clearCurrentIndex();
    }
    FSelRow = row;
    FSelCol = col;
}

void TFrmEditor::GridCurrentChanged()
{
    // Changes that SyncTable makes itself are not reported back to the core.
    if (FSyncing)
        return;
    const QModelIndex cur = Grid->currentIndex();
    if (cur.isValid())
        Forward([this, cur] { FCore->GridSelectCell(cur.column(), cur.row()); });
}

void TFrmEditor::GridSubmitted(int ACol, int ARow)
{
    Forward([this, ACol, ARow] {
        // After Enter, the selection moves to the next editable row in the same column; -1 leaves
        // it where it is.
        const int next = FCore->NextEditableRow(ACol, ARow);
        if (next >= 0)
            FCore->GridSelectCell(ACol, next);
    });
}

void TFrmEditor::FitOZColumn()
{
    // The OZ column is as wide as laid out, or wider where this font needs
    // more for the longest ordinal number: an OZ is never shown cut.
    qsizetype longest = 0;
    QString widest;
    for (int r = 0; r < FCore->RowCount(); ++r) {
        const std::u16string oz = FCore->CellText(lcOZ, r);
        // The longest OZ is chosen by character count and then measured in this font, plus the
        // cell padding and 4 px.
        if (static_cast<qsizetype>(oz.size()) > longest) {
            longest = static_cast<qsizetype>(oz.size());
            widest = QStr(oz);
        }
    }
    const TCellStyle style;
    const int needed = Grid->fontMetrics().horizontalAdvance(widest) + style.PadLeft + style.PadRight + 4;
    // The column only ever widens here; the text column then takes up the difference.
    if (needed > Grid->columnWidth(lcOZ)) {
        Grid->setColumnWidth(lcOZ, needed);
        GridResize();
    }
}

void TFrmEditor::GridResize()
{
    // Everything left after the other five columns and 30 px goes to the short text. With a 1200
    // px grid and the default widths (490 px) that is 680. At 200 px or less the column keeps its
    // width.
    int w = Grid->width() - 30;
    for (int c : {lcOZ, lcMenge, lcME, lcEP, lcGP})
        w -= Grid->columnWidth(c);
    if (w > 200)
        Grid->setColumnWidth(lcBez, w);
}

void TFrmEditor::PlaceOpenHint()
{
    lblOpen->move((Grid->width() - lblOpen->width()) / 2, (Grid->height() - lblOpen->height()) / 2);
}

void TFrmEditor::ShowFindBar()
{
    pnlFind->show();
    edtFind->setFocus(Qt::ShortcutFocusReason);
    edtFind->selectAll();
}

void TFrmEditor::FindNext(bool AForward)
{
    // A hidden bar or an empty search only opens the bar and selects its text; the search runs
    // once there is text.
    if (pnlFind->isHidden() || edtFind->text().isEmpty()) {
        ShowFindBar();
        if (edtFind->text().isEmpty())
            return;
    }
    const std::u16string text = U16(edtFind->text());
    Forward([this, &text, AForward] { FCore->FindNext(text, AForward); });
}

void TFrmEditor::closeEvent(QCloseEvent* Event)
{
    if (FDestroying) {
        Event->accept();
        return;
    }
    bool mayClose = false;
    // The core answers whether the window may close. When the step throws, mayClose stays false
    // and the window stays open.
    Forward([this, &mayClose] { mayClose = FCore->FormCloseQuery(); });
    if (mayClose) {
        KeepWindowState();
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TFrmEditor::KeepWindowState()
{
    // A maximised or full-screen size is not saved, so the last normal size stays in the settings.
    if (isMaximized() || isFullScreen())
        return;
    FSettings.WindowWidth = width();
    FSettings.WindowHeight = height();
    // The detail pane is the splitter's second part; its height is what eventFilter restores.
    if (Splitter->sizes().size() == 2)
        FSettings.DetailHeight = Splitter->sizes()[1];
    FSettings.ColumnWidths.clear();
    for (int c = 0; c < LvColumnCount; ++c)
        FSettings.ColumnWidths.push_back(Grid->columnWidth(c));
    try {
        FSettings.Save();
    } catch (...) {
        // The window's size is a convenience; a settings file that cannot be written shows elsewhere.
    }
}

void TFrmEditor::dragEnterEvent(QDragEnterEvent* Event)
{
    // The drag is accepted as a copy only when it carries at least one local file.
    if (!LocalFiles(Event->mimeData()).empty()) {
        Event->setDropAction(Qt::CopyAction);
        Event->accept();
        return;
    }
    QMainWindow::dragEnterEvent(Event);
}

void TFrmEditor::dropEvent(QDropEvent* Event)
{
    std::vector<std::string> files = LocalFiles(Event->mimeData());
    if (files.empty()) {
        QMainWindow::dropEvent(Event);
        return;
    }
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
    // The question about unsaved changes waits until the drag has ended.
    QTimer::singleShot(0, this, [this, files = std::move(files)] { Forward([&] { FCore->DropFiles(files); }); });
}

// Watches the grid, the header band, the splitter and the line edits. It keeps sizes in step after
// resizes, and it settles which keys belong to the window and which to the boxes.
bool TFrmEditor::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Grid && Event->type() == QEvent::Resize) {
        GridResize();
        PlaceOpenHint();
    } else if (Watched == pnlHeader && Event->type() == QEvent::Resize) {
        // The file line runs to 12 px before the band's right edge, at least 100 px wide: a 1220
        // px band gives 1220 − 132 − 12 = 1076.
        lblFile->resize(std::max(100, pnlHeader->width() - lblFile->x() - 12), lblFile->height());
    } else if (Watched == Splitter && Event->type() == QEvent::Resize && !FSplitterPlaced) {
        // Only the first resize with a real height places the split. With 606 px and a 6 px handle
        // the space is 600: without a saved height the detail pane gets min(230, 210) = 210 and
        // the table 390. A saved 500 stays 500, leaving the table 100.
        const int h = Splitter->height();
        if (h > 0) {
            FSplitterPlaced = true;
            // The table keeps most of a small window; the user's own split is kept.
            const int space = h - Splitter->handleWidth();
            const int detail = FSettings.DetailHeight > 0 ? std::min(FSettings.DetailHeight, space - 80)
                                                          : std::min(230, space * 35 / 100);
            Splitter->setSizes({std::max(80, space - detail), std::max(80, detail)});
        }
    } else if ((Watched == edtUSt || Watched == edtFind) && Event->type() == QEvent::ShortcutOverride &&
               IsWindowCommandKey(static_cast<QKeyEvent*>(Event))) {
        // The window's command, not the line edit's binding; a rate being
        // typed counts before the command runs.
        if (Watched == edtUSt)
            Forward([this] { FCore->UStChange(U16(edtUSt->text())); });
        // Ignoring a ShortcutOverride tells Qt the box does not want the key, so the window's
        // shortcut fires instead of the box's binding.
        Event->ignore();
        return true;
    } else if (Watched == memoLang && Event->type() == QEvent::ShortcutOverride) {
        // Leave Ctrl+Z and Ctrl+Y to the window's undo and redo.
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) {
            // The memo's own undo is off, so these keys go to the window's undo and redo.
            Event->ignore();
            return true;
        }
    } else if (Watched == edtFind && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter searches forward and Shift+Enter backward; Escape closes the bar and returns
            // to the table.
            FindNext(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            pnlFind->hide();
            Grid->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}
