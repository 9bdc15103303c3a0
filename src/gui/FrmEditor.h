#pragma once

// The main window. It builds its menu and controls in code, forwards every
// event to the editor core and then copies the core's display slots into the
// controls (SyncFromCore); it decides nothing itself. No exception leaves one
// of its handlers: anything unexpected is shown in an error box and the window
// goes on.

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTimer;
class TAppSettings;
class TEditorCore;
class TLvCellDelegate;
class TLvTableModel;
class TLangtextView;
class TLvTableView;
class TQtEditorHost;
class TFrmChecks;

class TFrmEditor : public QMainWindow {
    Q_OBJECT
public:
    // AArgs are the program's parameters without the program (UTF-8); the
    // start timer hands them to the core. Without AHost the window makes its
    // own; a given host must outlive the window.
    TFrmEditor(TAppSettings& ASettings, std::vector<std::string> AArgs, TQtEditorHost* AHost = nullptr,
               QWidget* AParent = nullptr);
    ~TFrmEditor() override;

    TEditorCore& Core() { return *FCore; }
    TQtEditorHost& Host() { return *FHost; }

    // Runs AStep on the core, catching everything it raises, then copies the
    // display slots into the controls.
    void Forward(const std::function<void()>& AStep);
    void SyncFromCore();

    // Controls, named as the core's display slots.
    QLabel* lblTitle = nullptr;
    QLabel* lblFile = nullptr;
    QLabel* lblDetailHead = nullptr;
    QLabel* lblDetailInfo = nullptr;
    QLabel* lblLangHint = nullptr;
    QLabel* lblNetto = nullptr;
    QLabel* lblUSt = nullptr;
    QLabel* lblBrutto = nullptr;
    QLabel* lblOpen = nullptr;
    QLineEdit* edtUSt = nullptr;
    QWidget* imgLogo = nullptr;
    TLvTableView* Grid = nullptr;
    QPlainTextEdit* memoLang = nullptr;
    TLangtextView* langView = nullptr; // the long text as the report prints it, while it is not edited
    QCheckBox* chkEdit = nullptr;
    QPushButton* btnAddPos = nullptr;
    QPushButton* btnAddTitle = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QAction* miEdit = nullptr;
    QTimer* tmrStart = nullptr;
    // Beyond the fixed controls: undo, redo and the find bar.
    QAction* miUndo = nullptr;
    QAction* miRedo = nullptr;
    QAction* miFind = nullptr;
    QWidget* pnlFind = nullptr;
    QLineEdit* edtFind = nullptr;
    QLabel* lblFindStatus = nullptr;
    QSplitter* Splitter = nullptr;
    TLvTableModel* GridModel = nullptr;
    QLabel* lblCellError = nullptr; // why the open cell's text was refused
    QWidget* pnlHeader = nullptr;
    QWidget* pnlToolbar = nullptr;
    QMenu* mnuRecent = nullptr;
    TFrmChecks* dckChecks = nullptr; // the findings of "Angebot prüfen"
    QAction* miOpen = nullptr;
    QAction* miSave = nullptr;
    QAction* miExport = nullptr;
    QAction* miPdf = nullptr;
    QAction* miBidder = nullptr;
    QAction* miNewPos = nullptr;
    QAction* miNewTitle = nullptr;
    QAction* miDelete = nullptr;
    QAction* miUp = nullptr;
    QAction* miDown = nullptr;

    // Grid's column widths as the window built them.
    static const int ColumnWidths[6];

protected:
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TAppSettings& FSettings;
    std::unique_ptr<TQtEditorHost> FOwnHost;
    TQtEditorHost* FHost = nullptr;
    std::unique_ptr<TEditorCore> FCore;
    std::vector<std::string> FArgs;
    TLvCellDelegate* FDelegate = nullptr;

    // Display state last copied, so that a sync touches only what changed.
    bool FDestroying = false;
    bool FSyncing = false;       // the window itself is changing its controls
    bool FInMemoChange = false;  // the long-text editor's own change is being forwarded
    bool FInCellCommit = false;  // the cell editor is handing over its text
    bool FSplitterPlaced = false;
    std::uint64_t FRowsVersion = 0;
    std::uint64_t FCellsVersion = 0;
    int FSelRow = -1;
    int FSelCol = -1;
    std::u16string FLastMemo;
    const void* FLastMemoItem = nullptr;
    std::u16string FLastUSt;
    std::uint64_t FFocusGrid = 0;
    std::uint64_t FShowChecks = 0;

    void BuildMenu();
    void BuildLayout();
    QWidget* BuildHeader();
    QWidget* BuildToolbar();
    QWidget* BuildFooter();
    QWidget* BuildMainArea();
    QAction* AddAction(QMenu* Menu, const QString& Text, const QKeySequence& Key, std::function<void()> Command);
    QPushButton* AddToolButton(QLayout* Row, const QString& Text, int Width, QAction* Action, bool Bold = false);
    void ShowUnexpected(const char* What);
    void SyncTable();
    void PlaceOpenHint();
    void GridResize();
    void FitOZColumn();
    void GridCurrentChanged();
    void GridSubmitted(int ACol, int ARow);
    void ShowFindBar();
    void FillRecentMenu();
    // Window size, detail height and column widths into the settings file.
    void KeepWindowState();
    void FindNext(bool AForward);
};
