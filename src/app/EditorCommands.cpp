// The commands that move documents between memory and disk, and the small
// ones around them.

#include "app/AppSettings.h"
#include "app/BieterForm.h"
#include "app/EditorCore.h"
#include "app/EditorText.h"
#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "model/OzIndex.h"
#include "model/Version.h"
#include "pdf/GaebPdf.h"
#include "prices/LvDiff.h"
#include "prices/PriceSource.h"
#include "prices/PriceXlsxTemplate.h"
#include "read/GaebCodepage.h"
#include "read/GaebReader.h"
#include "write/GaebEncode.h"
#include "write/GaebWriter.h"
#include "write/PriceCsv.h"

#include <filesystem>
#include <map>

namespace {

// The single OK button shared by the plain messages in this file.
const TMessageRequest::TButtons kOK = {TDlgButton::OK};

// After each replacement the search resumes past the inserted value, so a value that contains the
// placeholder is not replaced again. "*.P%s|*.p%s" with "83" gives "*.P83|*.p83".
std::u16string Replace(std::u16string S, std::u16string_view Placeholder, std::u16string_view Value)
{
    for (std::size_t at = S.find(Placeholder); at != std::u16string::npos; at = S.find(Placeholder, at + Value.size()))
        S.replace(at, Placeholder.size(), Value);
    return S;
}

// If absolute() fails, the path is returned as given. Otherwise "." and ".." parts are removed, so
// one file opened through different relative paths gives a single entry in the recent list, which
// compares exact strings.
std::string AbsolutePath(const std::string& Path)
{
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(std::filesystem::u8path(Path), ec);
    if (ec)
        return Path;
    // u8path and u8string keep the UTF-8 that the other strings here use, and copying char8_t into
    // char keeps the bytes as they are.
    const std::u8string s = abs.lexically_normal().u8string();
    return std::string(s.begin(), s.end());
}

// The price fields of every position, to find what an import changed.
struct TPriceFields {
    // Points into the document's item tree and is valid only while that tree is not rebuilt; the
    // three values are taken before an import.
    TGaebItem* Item;
    double EP;
    bool HasEP, HasGP;
};

// Depth-first over all levels. Only positions are recorded; other items are descended into but not
// stored.
void CollectPrices(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<TPriceFields>& Out)
{
    for (const auto& item : Items) {
        if (item->Kind == gkPosition)
            Out.push_back({item.get(), item->EP, item->HasEP, item->HasGP});
        CollectPrices(item->Children, Out);
    }
}

} // namespace

void TEditorCore::ShowWarnings(std::u16string_view Intro, const std::vector<std::u16string>& Warnings)
{
    // An empty list shows nothing, so callers pass their warnings without checking them.
    if (Warnings.empty())
        return;
    std::u16string text(Intro);
    for (const std::u16string& w : Warnings)
        text += u"\r\n" + w;
    Host.ShowMessage({TDlgType::Warning, text, kOK, TDlgButton::OK});
}

bool TEditorCore::HasDocumentOrSay()
{
    if (Doc)
        return true;
    Host.ShowMessage({TDlgType::Plain, u"Bitte zuerst eine GAEB-Datei öffnen.", kOK, TDlgButton::OK});
    return false;
}

// Request is taken by value and always turned into a save dialog with an overwrite prompt. An
// empty StartDir defaults to the folder of the open source file.
std::string TEditorCore::AskSaveName(TFileDialogRequest Request, const std::u16string& Ext0, const std::u16string& Ext1)
{
    Request.Save = true;
    Request.OverwritePrompt = true;
    if (Request.StartDir.empty())
        Request.StartDir = FolderOf(FSourceFile);
    const TFileDialogResult res = Host.ShowFileDialog(Request);
    if (!res.Accepted)
        return {};
    // A name typed without extension gets the one of the filter entry selected at that moment.
    if (HasExtension(res.Path))
        return res.Path;
    // Ext0 belongs to filter entry 0 and Ext1 to entry 1. "Angebot" typed in the export with the
    // X84 filter selected becomes "Angebot.X84".
    return res.Path + U16ToUtf8(res.SelectedFilter == 1 ? Ext1 : Ext0);
}

bool TEditorCore::ConfirmDiscard()
{
    // If the open cell's value cannot be committed, the caller's action stops here.
    if (!CommitOpenCell())
        return false;
    if (!Doc || !FModified)
        return true;
    const std::u16string text = u"Die Änderungen an \u201E" + FileNamePart(FSourceFile) +
                                u"\u201C sind noch nicht gespeichert. Jetzt speichern?";
    switch (Host.ShowMessage({TDlgType::Confirmation, text, {TDlgButton::Yes, TDlgButton::No, TDlgButton::Cancel},
        TDlgButton::Yes})) {
    // Yes continues only if the save cleared FModified. A cancelled save-as dialog or a failed
    // write keeps the document open.
    case TDlgButton::Yes:
        CmdSave();
        return !FModified;
    case TDlgButton::No:
        return true;
    // Cancel, or any other answer, keeps the document and stops the caller's action.
    default:
        return false;
    }
}

bool TEditorCore::OpenFile(const std::string& AFileName)
{
    // The absolute, normalised path is what the document, the recent list and LastDir remember.
    const std::string path = AbsolutePath(AFileName);
    std::unique_ptr<TGaebDoc> doc;
    try {
        // If reading fails, the open document stays as it was. It is replaced only after the new
        // one has loaded.
        doc = LoadGaebFile(path);
    } catch (const std::exception& e) {
        ShowError(u"Die Datei konnte nicht gelesen werden:", e);
        return false;
    }
    // Duplicate OZ are added to the load warnings, so one message after the document is shown
    // reports both.
    std::vector<std::u16string> warnings = doc->LoadWarnings;
    for (std::u16string& line : DuplicateOZLines(DuplicateOZs(*doc)))
        warnings.push_back(std::move(line));
    SetDocument(std::move(doc), path);
    FSettings.AddRecentFile(path);
    RememberFolder(path);
    ShowWarnings(u"Die Datei wurde geöffnet; beim Lesen ist Folgendes aufgefallen:", warnings);
    return true;
}

void TEditorCore::RememberFolder(const std::string& Path)
{
    FSettings.LastDir = FolderOf(Path);
    SaveSettings();
}

std::vector<TRecentFile> TEditorCore::RecentFiles() const
{
    std::vector<TRecentFile> out;
    // Whether each file exists is checked anew on every call.
    for (const std::string& path : FSettings.RecentFiles)
        out.push_back({path, FileExists(path)});
    return out;
}

void TEditorCore::OpenRecent(int Index)
{
    // The index is checked before ConfirmDiscard, so an invalid index asks nothing. The path is
    // copied because OpenFile calls AddRecentFile, which reorders RecentFiles.
    if (Index < 0 || static_cast<std::size_t>(Index) >= FSettings.RecentFiles.size() || !ConfirmDiscard())
        return;
    const std::string path = FSettings.RecentFiles[static_cast<std::size_t>(Index)];
    // A vanished file is only reported. Its entry stays in the recent list.
    if (!FileExists(path)) {
        Host.ShowMessage({TDlgType::Warning, u"Die Datei \u201E" + Utf8ToU16(path) + u"\u201C gibt es nicht mehr.", kOK,
            TDlgButton::OK});
        return;
    }
    OpenFile(path);
}

void TEditorCore::CmdOpen()
{
    if (!ConfirmDiscard())
        return;
    TFileDialogRequest r;
    r.Title = u"GAEB-Datei öffnen";
    r.Filter = u"GAEB-Dateien (P8x, X8x, D8x, B8x, XML)|" + GaebFilePatterns() + u"|Alle Dateien|*.*";
    r.StartDir = FSettings.LastDir;
    r.MustExist = true;
    const TFileDialogResult res = Host.ShowFileDialog(r);
    if (res.Accepted)
        OpenFile(res.Path);
}

std::u16string TEditorCore::GaebFilePatterns()
{
    std::u16string out;
    // Four letters times 81 to 86 give 24 patterns joined by ';', "*.p81;*.p82;...;*.b86",
    // followed by the XML endings.
    for (char16_t letter : {u'p', u'x', u'd', u'b'})
        for (int n = 81; n <= 86; ++n) {
            if (!out.empty())
                out += u';';
            out += u"*.";
            out += letter;
            out += IntText(n);
        }
    return out + u";*.xml;*.gaeb";
}

bool TEditorCore::SaveTo(const std::string& AFileName)
{
    // The current bidder settings go into the document on every save.
    CopyBidder();
    std::vector<std::u16string> losses;
    try {
        // losses collects what the format could not hold. The save still counts as done when that
        // list is not empty.
        SaveGaebFile(*Doc, AFileName, wmSave, Host.Now(), &losses);
    } catch (const std::exception& e) {
        ShowError(u"Die Datei konnte nicht gespeichert werden:", e);
        return false;
    }
    // Set only after success: the next Save goes to this name, the undo history marks this state
    // as saved, and the modified flag clears.
    FSaveFile = AFileName;
    FUndo.MarkSaved();
    SetModified(false);
    RememberFolder(AFileName);
    ShowWarnings(u"Die Datei wurde gespeichert, aber nicht alles ließ sich darin schreiben:", losses);
    return true;
}

void TEditorCore::CmdSave()
{
    if (!Doc || !CommitOpenCell())
        return;
    // With no FSaveFile yet, Save goes through the Save As dialog instead of writing anywhere.
    if (!FSaveFile.empty())
        SaveTo(FSaveFile);
    else
        CmdSaveAs();
}

void TEditorCore::CmdSaveAs()
{
    if (!Doc || !CommitOpenCell())
        return;
    // A document with phase 84 or with no phase is saved as phase 83, and any other phase keeps
    // its own. DP "81" offers "*.P81" and "*.X81".
    const std::u16string phase = Doc->DP.empty() || Doc->DP == u"84" ? std::u16string(u"83") : Doc->DP;
    TFileDialogRequest r;
    r.Title = u"LV speichern unter";
    r.Filter = Replace(u"GAEB 2000 (*.P%s)|*.p%s|GAEB DA XML (*.X%s)|*.x%s", u"%s", phase);
    // XML and GAEB 90 sources preselect the XML filter, and GAEB 2000 sources the P filter.
    r.SelectedFilter = Doc->FileFormat == gfXml || Doc->FileFormat == gfGaeb90 ? 1 : 0;
    // The first save proposes "LV (bearbeitet).P83" for a source "LV.P83". Once a save name
    // exists, the suffix is dropped.
    r.ProposedName = FileStem(FSourceFile) + (FSaveFile.empty() ? u" (bearbeitet)" : u"") +
                     (r.SelectedFilter == 1 ? u".X" : u".P") + phase;
    const std::string name = AskSaveName(r, u".P" + phase, u".X" + phase);
    if (!name.empty())
        SaveTo(name);
}

void TEditorCore::CmdPdf()
{
    // Without a document this returns with no message, unlike the commands that use
    // HasDocumentOrSay.
    if (!Doc || !CommitOpenCell())
        return;
    TFileDialogRequest r;
    r.Title = u"PDF speichern unter";
    r.Filter = u"PDF-Dokument|*.pdf";
    r.DefaultExt = u"pdf";
    r.ProposedName = FileStem(FSourceFile) + u".pdf";
    const std::string name = AskSaveName(r, u".pdf", u".pdf");
    if (name.empty())
        return;
    std::vector<std::u16string> warnings;
    int pages = 0;
    try {
        pages = CreateLvPdf(*Doc, name, FileNamePart(FSourceFile), true, Doc->UStSatz, Host.Now(), &warnings);
    } catch (const std::exception& e) {
        ShowError(u"Das PDF konnte nicht erstellt werden:", e);
        return;
    }
    RememberFolder(name);
    ShowWarnings(u"Das PDF wurde erstellt, aber nicht alles konnte gedruckt werden:", warnings);
    // The PDF is opened before the summary. If no viewer starts, the message becomes a warning
    // with a note.
    const bool opened = Host.ShellOpen(name);
    std::u16string text = u"Das PDF wurde erstellt:\r\n" + Utf8ToU16(name) + u"\r\n\r\n" + CountText(pages) +
                          (pages == 1 ? u" Seite" : u" Seiten");
    if (!Doc->HasPrices())
        text += u", mit ausfüllbaren Preisfeldern";
    if (!opened)
        text += u"\r\n\r\nEs ließ sich kein Programm zum Anzeigen von PDF-Dateien starten.";
    text += u"\r\n\r\nOrdner anzeigen?";
    if (Host.ShowMessage({opened ? TDlgType::Information : TDlgType::Warning, text,
            {TDlgButton::Yes, TDlgButton::No}, TDlgButton::No}) == TDlgButton::Yes)
        Host.ShowInFolder(name);
}

void TEditorCore::CmdBidder()
{
    TBieterForm::Execute(Host, FSettings, u"");
}

// Overwrites the document's bidder fields with the settings. Whatever the document held there
// before is lost.
void TEditorCore::CopyBidder()
{
    Doc->BieterName1 = FSettings.BieterName1;
    Doc->BieterName2 = FSettings.BieterName2;
    Doc->BieterStrasse = FSettings.BieterStrasse;
    Doc->BieterPLZ = FSettings.BieterPLZ;
    Doc->BieterOrt = FSettings.BieterOrt;
}

void TEditorCore::CmdExport()
{
    if (!HasDocumentOrSay() || !CommitOpenCell())
        return;
    // Without a company name the bidder form comes first. Cancelling it cancels the export.
    if (FSettings.BieterName1.empty() &&
        !TBieterForm::Execute(Host, FSettings, u"Bitte geben Sie Ihre Firmendaten für die Angebotsdatei an."))
        return;
    // Duplicate OZ are asked about here, before the file dialog. ConfirmBidCheck skips the same
    // findings, so the user is not asked twice.
    if (const std::vector<TDuplicateOZ> dups = DuplicateOZs(*Doc); !dups.empty()) {
        std::u16string question = u"Das LV hat doppelte Ordnungszahlen; der Auftraggeber kann die Preise dieser "
                                  u"Positionen nicht sicher zuordnen:";
        for (const std::u16string& line : DuplicateOZLines(dups))
            question += u"\r\n" + line;
        question += u"\r\n\r\nTrotzdem exportieren?";
        if (Host.ShowMessage({TDlgType::Warning, question, {TDlgButton::Yes, TDlgButton::No}, TDlgButton::No}) !=
            TDlgButton::Yes)
            return;
    }
    // Each question defaults to No. Answering No ends the export before any file is chosen.
    if (const int n = CountPositionsWithoutEP(*Doc); n > 0) {
        const std::u16string question = CountText(n) + u" Positionen haben noch keinen Einheitspreis. Trotzdem exportieren?";
        if (Host.ShowMessage({TDlgType::Warning, question, {TDlgButton::Yes, TDlgButton::No}, TDlgButton::No}) !=
            TDlgButton::Yes)
            return;
    }
    TFileDialogRequest r;
    r.Title = u"Angebotsdatei (DA 84) exportieren";
    r.Filter = u"GAEB 2000 Angebot (*.P84)|*.p84|GAEB DA XML Angebot (*.X84)|*.x84";
    r.SelectedFilter = Doc->FileFormat == gfXml || Doc->FileFormat == gfGaeb90 ? 1 : 0;
    r.ProposedName = FileStem(FSourceFile) + (r.SelectedFilter == 1 ? u".X84" : u".P84");
    const std::string name = AskSaveName(r, u".P84", u".X84");
    // The check runs for the format of the chosen name, so a P84 and an X84 export are checked
    // differently. Declining after errors writes nothing.
    if (name.empty() || !ConfirmBidCheck(name))
        return;
    CopyBidder();
    std::vector<std::u16string> losses;
    try {
        // Unlike SaveTo, FSaveFile, the undo mark and the modified flag are left alone, so an
        // export does not count as saving the LV.
        SaveGaebFile(*Doc, name, wmAngebot, Host.Now(), &losses);
    } catch (const std::exception& e) {
        ShowError(u"Die Angebotsdatei konnte nicht geschrieben werden:", e);
        return;
    }
    RememberFolder(name);
    ShowWarnings(u"Die Angebotsdatei wurde geschrieben, aber nicht alles ließ sich darin schreiben:", losses);
    const std::u16string text = u"Die Angebotsdatei wurde erstellt:\r\n" + Utf8ToU16(name) +
                                u"\r\n\r\nAngebotssumme netto: " + FormatGrouped(Doc->Total(), 2) +
                                u" €, brutto: " + FormatGrouped(GrossTotal(*Doc), 2) + u" €\r\n\r\nOrdner anzeigen?";
    if (Host.ShowMessage({TDlgType::Information, text, {TDlgButton::Yes, TDlgButton::No}, TDlgButton::No}) ==
        TDlgButton::Yes)
        Host.ShowInFolder(name);
}

void TEditorCore::CmdAbout()
{
    TAboutInfo about;
    about.Title = u"Über Brisolt Editor";
    about.Program = ProgramName;
    about.Version = ProgramVersion();
    about.Description = u"Liest Ausschreibungen im GAEB-Format (GAEB 90, GAEB 2000 und GAEB DA XML), nimmt "
                        u"Einheitspreise auf, "
                        u"schreibt das Angebot (DA 84) und druckt das LV als PDF.";
    about.Licences = u"Qt 6 – GNU LGPL 3\r\n"
                     u"zlib – zlib-Lizenz\r\n"
                     u"pugixml – MIT-Lizenz\r\n"
                     u"libxml2 – MIT-Lizenz\r\n"
                     u"minizip – zlib-Lizenz\r\n"
                     u"libxlsxwriter – BSD-2-Clause-Lizenz\r\n"
                     u"qpdf – Apache-Lizenz 2.0\r\n"
                     u"GNU C Library (iconv) – GNU LGPL 2.1";
    Host.ShowAbout(about);
}

void TEditorCore::CmdExit()
{
    Host.CloseWindow();
}

void TEditorCore::StartTimer(const std::vector<std::string>& Args)
{
    // If the first argument names an existing file, it is opened. Otherwise, including a wrong
    // path, the open dialog comes up.
    if (!Args.empty() && FileExists(Args.front()))
        OpenFile(Args.front());
    else
        CmdOpen();
}

void TEditorCore::DropFiles(const std::vector<std::string>& Files)
{
    // Only the first dropped file opens; the others are ignored.
    if (!Files.empty() && ConfirmDiscard())
        OpenFile(Files.front());
}

bool TEditorCore::FormCloseQuery()
{
    return ConfirmDiscard();
}

void TEditorCore::CmdExportPriceCsv()
{
    if (!HasDocumentOrSay() || !CommitOpenCell())
        return;
    TFileDialogRequest r;
    r.Title = u"Preisvorlage exportieren";
    r.Filter = u"CSV-Datei (Semikolon getrennt)|*.csv|Excel-Arbeitsmappe|*.xlsx";
    r.DefaultExt = u"csv";
    r.ProposedName = FileStem(FSourceFile) + u".Preise.csv";
    const std::string name = AskSaveName(r, u".csv", u".xlsx");
    if (name.empty())
        return;
    try {
        // Only ".xlsx" and ".XLSX" choose the workbook template. Any other ending, mixed case like
        // ".Xlsx" included, writes CSV.
        if (std::filesystem::u8path(name).extension().u8string() == u8".xlsx" ||
            std::filesystem::u8path(name).extension().u8string() == u8".XLSX")
            WritePriceXlsxTemplate(*Doc, name, Host.Now());
        else
            WritePriceCsvTemplate(*Doc, name);
    } catch (const std::exception& e) {
        ShowError(u"Die Preisvorlage konnte nicht geschrieben werden:", e);
        return;
    }
    RememberFolder(name);
    Host.ShowMessage({TDlgType::Information, u"Die Preisvorlage wurde erstellt:\r\n" + Utf8ToU16(name), kOK,
        TDlgButton::OK});
}

void TEditorCore::CmdImportPriceCsv()
{
    // Both import commands share AskAndApplyPriceFile and differ only in title, filter and undo
    // step name.
    AskAndApplyPriceFile(u"Preise importieren", u"CSV-Dateien|*.csv|Alle Dateien|*.*", u"Preise importieren");
}

void TEditorCore::CmdImportPrices()
{
    AskAndApplyPriceFile(u"Preise übernehmen aus",
        u"Preisquellen (CSV, Excel, GAEB, PDF-Formular)|*.csv;*.xlsx;*.pdf;" + GaebFilePatterns() +
            u"|CSV-Tabellen|*.csv|Excel-Arbeitsmappen|*.xlsx|GAEB-Dateien|" + GaebFilePatterns() +
            u"|PDF-Formulare|*.pdf|Alle Dateien|*.*",
        u"Preise übernehmen");
}

void TEditorCore::AskAndApplyPriceFile(std::u16string Title, std::u16string Filter, std::u16string_view StepName)
{
    if (!HasDocumentOrSay() || !CommitOpenCell())
        return;
    TFileDialogRequest r;
    r.Title = std::move(Title);
    r.Filter = std::move(Filter);
    // Starts in the folder of the open source file rather than LastDir.
    r.StartDir = FolderOf(FSourceFile);
    r.MustExist = true;
    const TFileDialogResult res = Host.ShowFileDialog(r);
    if (res.Accepted)
        ApplyPriceFile(res.Path, StepName);
}

void TEditorCore::CmdCompareLv()
{
    if (!HasDocumentOrSay() || !CommitOpenCell())
        return;
    TFileDialogRequest r;
    r.Title = u"LV vergleichen mit";
    r.Filter = u"GAEB-Dateien (P8x, X8x, D8x, B8x, XML)|" + GaebFilePatterns() + u"|Alle Dateien|*.*";
    r.StartDir = FolderOf(FSourceFile);
    r.MustExist = true;
    const TFileDialogResult res = Host.ShowFileDialog(r);
    if (!res.Accepted)
        return;
    std::unique_ptr<TGaebDoc> other;
    try {
        // If reading fails, the open LV is left unchanged.
        other = LoadGaebFile(res.Path);
    } catch (const std::exception& e) {
        ShowError(u"Die Datei konnte nicht gelesen werden:", e);
        return;
    }
    // The chosen file is the earlier version, the open LV the current one.
    const TLvDiff diff = CompareLvs(*other, *Doc);
    const std::u16string summary = u"Gesamtsumme netto: vorher " + FormatGrouped(diff.NetBefore, 2) + u" \u20AC, jetzt " +
                                   FormatGrouped(diff.NetAfter, 2) + u" \u20AC\r\n" + CountText(diff.Added) + u" neu, " +
                                   CountText(diff.Removed) + u" entfallen, " + CountText(diff.Changed) + u" geändert, " +
                                   CountText(diff.Moved) + u" verschoben";
    if (diff.Entries.empty()) {
        Host.ShowMessage({TDlgType::Information, u"Die Positionen stimmen überein.\r\n" + summary, kOK, TDlgButton::OK});
        return;
    }
    TListRequest q;
    q.Title = u"LV vergleichen";
    q.Prompt = u"Vorher: " + Utf8ToU16(res.Path) + u"\r\n" + summary;
    for (const TDiffEntry& e : diff.Entries)
        q.Items.push_back(DiffEntryText(e));
    const std::optional<std::size_t> picked = Host.PickFromList(q);
    // An index past the entry list is ignored as well.
    if (!picked || *picked >= diff.Entries.size() || !diff.Entries[*picked].New)
        return; // a removed position is not in the open LV
    // The chosen entry's position in the open LV is selected in column 1, if it has a grid row.
    const int row = RowOf(diff.Entries[*picked].New);
    if (row >= 0)
        GridSelectCell(1, row);
}

void TEditorCore::ApplyPriceFile(const std::string& Path, std::u16string_view StepName)
{
    TPricePlan plan;
    try {
        // Reading the source and planning change nothing yet. On failure the message goes through
        // NamePriceFile with the path, and the document stays as it was.
        plan = PlanPrices(*Doc, ReadPriceSource(*Doc, Path));
    } catch (const std::exception& e) {
        ShowError(u"Die Preise konnten nicht übernommen werden:", EGaebError(NamePriceFile(e.what(), Path)));
        return;
    }
    // Prices of positions that differ in the source wait for the user's tick.
    std::vector<bool> take(plan.Reviews.size(), false);
    // Every review starts unticked, so only ticked prices are taken. Cancelling the dialog applies
    // nothing at all, not even the prices that need no review.
    if (!plan.Reviews.empty()) {
        TChoiceRequest q;
        q.Title = u"Preise: geändert, bitte prüfen";
        q.Prompt = u"Diese Positionen unterscheiden sich in der Quelle (Kurztext, Einheit oder Art). Angehakte "
                   u"Preise werden übernommen, die übrigen nicht.";
        q.AcceptLabel = u"Preise übernehmen";
        for (const TPriceReview& rv : plan.Reviews) {
            q.Items.push_back(rv.OZ + u"  " + FormatGrouped(rv.EP, PriceDecimals(rv.EP)) + u" \u20AC  \u2013  vorher: " +
                              rv.Old + u"  \u2013  jetzt: " + rv.New);
            q.Ticked.push_back(false);
        }
        const std::optional<std::vector<bool>> ticks = Host.AskChoices(q);
        if (!ticks)
            return;
        take = *ticks;
    }
    // Snapshots taken before ApplyPricePlan: the price fields of every position, and the whole
    // edit state of each item whose entries change. One undo step can then restore both.
    std::vector<TPriceFields> before;
    CollectPrices(Doc->Items, before);
    // Items whose bidder's entries change are taken whole, with their long text.
    std::map<TGaebItem*, TItemEditState> textBefore;
    // An item with several entry changes is captured once, in the state it had before the first
    // change.
    for (const TPricePlan::TEntryChange& c : plan.EntryChanges)
        if (!textBefore.contains(c.Item))
            textBefore.emplace(c.Item, TItemEditState::Of(*c.Item, true));
    const TPriceResult result = ApplyPricePlan(*Doc, plan, take);
    TUndoStep step;
    step.Kind = TUndoStep::usEdit;
    step.Name = std::u16string(StepName);
    for (auto& [item, old] : textBefore)
        step.Changes.push_back({item, std::move(old), TItemEditState::Of(*item, true)});
    for (const TPriceFields& b : before) {
        TGaebItem& item = *b.Item;
        // Items already captured whole are skipped so they are not recorded twice. Positions whose
        // EP, HasEP and HasGP are unchanged add nothing.
        if (textBefore.contains(&item) || (item.EP == b.EP && item.HasEP == b.HasEP && item.HasGP == b.HasGP))
            continue;
        TItemEditState after = TItemEditState::Of(item);
        // The old state is the new one with only the three price fields put back, so undo restores
        // the prices and leaves every other field as it is now.
        TItemEditState old = after;
        old.EP = b.EP;
        old.HasEP = b.HasEP;
        old.HasGP = b.HasGP;
        step.Changes.push_back({&item, std::move(old), std::move(after)});
    }
    // An import that changed nothing adds no undo step and leaves the modified flag alone, but its
    // result message is still shown.
    if (!step.Changes.empty()) {
        FUndo.Push(std::move(step));
        // Entries of items that were taken whole are dropped and then rebuilt by SyncEntries from
        // the changed texts.
        if (!textBefore.empty()) {
            for (const auto& [item, old] : textBefore)
                ForgetEntriesOf(item);
            SyncEntries();
        }
        SetModified(true);
        RefreshRows();
        ShowDetail(FCurrent);
        UpdateUndoView();
    }
    std::u16string text = Utf8ToU16(PriceResultText(result));
    // Each '\n' of the result text becomes "\r\n" like the other messages. The search resumes
    // after the inserted pair, so the new '\n' is not converted again.
    for (std::size_t at = text.find(u'\n'); at != std::u16string::npos; at = text.find(u'\n', at + 2))
        text.replace(at, 1, u"\r\n");
    Host.ShowMessage({TDlgType::Information, text, kOK, TDlgButton::OK});
}
