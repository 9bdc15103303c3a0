/*
 * Runs the "pruefen" command. It can first load the tender named by --gegen, then checks the first
 * file with the schema folder and that tender. It sorts the findings by severity and writes them
 * to standard output as a grouped report or as JSON. A read failure of either file becomes a
 * TCliFailure that names the file as the user sees it, and the return value is 1 only when a
 * Fehler remains.
 */
#include "CheckCommand.h"

#include "CliFiles.h"
#include "Commands.h"
#include "TerminalText.h"
#include "check/GaebCheck.h"
#include "read/GaebCodepage.h"
#include "read/GaebReader.h"

#include <memory>

namespace {

// Wraps any read error of the tender in a TCliFailure that names it by its shown name, with a
// temporary copy of standard input replaced by "Standardeingabe" through Tell.
std::unique_ptr<TGaebDoc> LoadTender(const TInputFile& In)
{
    try {
        return LoadGaebFile(In.Path());
    } catch (const std::exception& e) {
        throw TCliFailure("Die Ausschreibung \"" + In.Shown() + "\" konnte nicht gelesen werden:\n" + In.Tell(e.what()));
    }
}

} // namespace

TJson FindingsJson(const std::string& File, const TFindings& Findings)
{
    TJson j;
    j["datei"] = File;
    j["fehler"] = CountSeverity(Findings, TSeverity::Fehler);
    j["warnungen"] = CountSeverity(Findings, TSeverity::Warnung);
    j["hinweise"] = CountSeverity(Findings, TSeverity::Hinweis);
    TJson list = TJson::array();
    for (const TFinding& f : Findings) {
        TJson item;
        item["schwere"] = U16ToUtf8(SeverityName(f.Severity));
        item["pruefung"] = U16ToUtf8(AreaKey(f.Area));
        if (!f.OZ.empty())
            item["oz"] = U16ToUtf8(f.OZ);
        if (f.Line > 0)
            item["zeile"] = f.Line;
        item["text"] = U16ToUtf8(f.Text);
        list.push_back(std::move(item));
    }
    j["befunde"] = std::move(list);
    return j;
}

int RunCheck(const TCliRequest& R)
{
    TCheckOptions options;
    options.XsdDir = R.XsdDir;
    // tender and tenderFile live until the end of RunCheck because options.Tender points into
    // tender while CheckGaebFile runs, and tenderFile's temporary copy of standard input is
    // removed only when it is destroyed.
    std::unique_ptr<TGaebDoc> tender;
    std::unique_ptr<TInputFile> tenderFile;
    if (!R.Gegen.empty()) {
        tenderFile = std::make_unique<TInputFile>(R.Gegen);
        tender = LoadTender(*tenderFile);
        options.Tender = tender.get();
    }
    TInputFile in(R.Files[0]);
    TFindings findings;
    try {
        findings = CheckGaebFile(in.Path(), options);
    } catch (const std::exception& e) {
        const std::string reason = in.Tell(e.what());
        // When the reason already names the file (after Tell, by its shown name), the intro leaves
        // the name out so it is not said twice.
        const std::string intro = reason.find(in.Shown()) != std::string::npos
                                      ? "Die Datei konnte nicht gelesen werden:"
                                      : "Die Datei \"" + in.Shown() + "\" konnte nicht gelesen werden:";
        throw TCliFailure(intro + "\n" + reason);
    }
    SortBySeverity(findings);
    if (R.Json)
        WriteStdout(DumpJson(FindingsJson(in.Shown(), findings)));
    else
        WriteStdout(SafeUtf8(U16ToUtf8(FindingsReport(findings))));
    return HasErrors(findings) ? 1 : 0;
}
