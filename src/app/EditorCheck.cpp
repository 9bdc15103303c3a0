// "Angebot prüfen" and the check that runs before every bid export.

#include "app/EditorCore.h"

#include "app/AppSettings.h"
#include "app/EditorText.h"
#include "check/GaebCheck.h"
#include "model/NumberFormat.h"
#include "model/OzIndex.h"
#include "read/GaebCodepage.h"
#include "write/GaebWriter.h"

#include <filesystem>

namespace {

// The Fehler the export question names one by one; the rest are counted.
constexpr std::size_t kListedErrors = 12;

// Only the last path component, for the summary line: "/a/b/Angebot.X84" gives "Angebot.X84".
std::u16string FileNameOf(const std::string& Path)
{
    return Utf8ToU16(std::filesystem::path(Path).filename().string());
}

// The export asks about duplicate OZ on its own before the check runs.
bool IsDuplicateOZ(const TFinding& F)
{
    // The match rests on the area and the start of the sentence. If the check words this finding
    // differently, it is no longer filtered and the export asks about duplicates a second time.
    return F.Area == TCheckArea::Inhalt && F.Text.starts_with(u"Die OZ kommt ");
}

} // namespace

TFindings TEditorCore::RunBidCheck(bool Xml)
{
    // The bidder fields go into the document first, so the check sees the same company data the
    // export would write.
    CopyBidder();
    TCheckOptions options;
    options.XsdDir = FSettings.XsdDir;
    TFindings findings;
    // Any exception while writing and re-reading becomes a single Fehler in area Lesen. The check
    // then always returns findings instead of throwing.
    try {
        findings = CheckBidExport(*Doc, Xml, options, Host.Now());
    } catch (const std::exception& e) {
        findings.push_back({TSeverity::Fehler, TCheckArea::Lesen, {}, 0,
            u"Das Angebot ließ sich zur Prüfung nicht schreiben und wieder lesen: " + Utf8ToU16(e.what())});
    }
    // The hint about the missing schema folder is added only for XML output.
    if (FSettings.XsdDir.empty() && Xml)
        findings.push_back({TSeverity::Hinweis, TCheckArea::Schema, {}, 0,
            u"Ohne Schemaordner (XsdOrdner im Abschnitt [Pruefung] der Einstellungsdatei) entfällt die Schemaprüfung."});
    return findings;
}

void TEditorCore::CmdCheckBid()
{
    if (!HasDocumentOrSay() || !CommitOpenCell())
        return;
    const bool xml = Doc->FileFormat == gfXml;
    // The subject is the source stem with the bid ending. A GAEB 2000 source "LV.P83" gives
    // "Angebot LV.P84".
    const std::u16string subject = FileStem(FSourceFile) + (xml ? u".X84" : u".P84");
    FChecks.SetFindings(RunBidCheck(xml), u"Angebot " + subject);
    // ShowChecks is incremented rather than set, so each check is a new request to the window.
    ++FView.ShowChecks;
}

bool TEditorCore::GotoFinding(int Row)
{
    if (!Doc || Row < 0 || Row >= FChecks.RowCount() || FChecks.Finding(Row).OZ.empty())
        return false;
    // A finding without an OZ, whose OZ no longer names an item, or whose item has no grid row
    // gives false and moves nothing.
    const TGaebItem* item = ItemWithOZ(*Doc, FChecks.Finding(Row).OZ);
    const int row = item ? RowOf(item) : -1;
    if (row < 0)
        return false;
    // Positions open on the unit price column and all other items on the OZ column.
    GridSelectCell(item->Kind == gkPosition ? lcEP : lcOZ, row);
    ++FView.FocusGrid;
    return true;
}

bool TEditorCore::ConfirmBidCheck(const std::string& FileName)
{
    const bool xml = IsXmlFileName(FileName);
    TFindings findings = RunBidCheck(xml);
    FChecks.SetFindings(findings, u"Angebot " + FileNameOf(FileName));
    // The pointers refer to FChecks' own copy of the findings, which does not change until the
    // message below is built.
    std::vector<const TFinding*> errors;
    for (const TFinding& f : FChecks.Findings())
        if (f.Severity == TSeverity::Fehler && !IsDuplicateOZ(f))
            errors.push_back(&f);
    if (errors.empty())
        return true;
    ++FView.ShowChecks;
    // A single error reads "einen Fehler". More are counted, and only kListedErrors are listed: 20
    // errors give 12 lines and then "... und 8 weitere".
    std::u16string text = u"Die Prüfung des Angebots fand " + (errors.size() == 1 ? std::u16string(u"einen Fehler")
                                                                                  : CountText(static_cast<long long>(errors.size())) + u" Fehler") + u":";
    for (std::size_t i = 0; i < errors.size() && i < kListedErrors; ++i)
        text += u"\r\n" + FindingLine(*errors[i]);
    if (errors.size() > kListedErrors)
        text += u"\r\n\u2026 und " + CountText(static_cast<long long>(errors.size() - kListedErrors)) + u" weitere";
    text += u"\r\n\r\nTrotzdem exportieren?";
    // No is the default button, so pressing Enter alone does not export a bid that has errors.
    return Host.ShowMessage({TDlgType::Warning, text, {TDlgButton::Yes, TDlgButton::No}, TDlgButton::No}) == TDlgButton::Yes;
}
