/*
 * Carries out each command of the tool: it loads a GAEB document, reports on it or changes it, and
 * writes the result. Each run holds a TJob whose progress line and warnings go to standard error,
 * while data or a summary goes to standard output. Commands that write check the output name's
 * extension and call CheckOutput before loading, so a refused name costs no read. Errors from
 * lower layers are wrapped in TCliFailure with a German introduction by Load, ApplyPriceSource and
 * Writing, and an input given as "-" has its temporary path turned back into the shown name by
 * TInputFile::Tell.
 */
#include "Commands.h"

#include "CheckCommand.h"
#include "CliFiles.h"
#include "DocJson.h"
#include "DiffText.h"
#include "DocStats.h"
#include "Progress.h"
#include "TerminalText.h"
#include "TreeText.h"
#include "model/BidderEntries.h"
#include "model/Clock.h"
#include "model/NumberFormat.h"
#include "pdf/GaebPdf.h"
#include "prices/LvDiff.h"
#include "prices/PriceSource.h"
#include "prices/PriceXlsxTemplate.h"
#include "read/GaebCodepage.h"
#include "read/GaebReader.h"
#include "read/GaebVatRate.h"
#include "write/BidderIni.h"
#include "write/GaebWriter.h"
#include "write/PriceCsv.h"

#include <filesystem>
#include <unistd.h>

namespace {

// The unpriced positions a bid names one by one; the rest are counted.
constexpr std::size_t kListedUnpriced = 20;
// The width each listed unpriced position's Kurztext is fitted to in ReportUnpriced.
constexpr std::size_t kListedTextWidth = 60;

// What one run says on standard error, past the progress line.
class TJob {
public:
    // The progress line writes to standard error and is told whether standard error is a terminal.
    explicit TJob(const TCliRequest& R) : Request(R), Progress(STDERR_FILENO, ::isatty(STDERR_FILENO) != 0) {}

    // Every message passes through SafeUtf8 and Interject, so it appears past the progress line
    // and not inside it.
    void Say(const std::string& Text) { Progress.Interject(SafeUtf8(Text) + "\n"); }
    void Warn(const std::string& Text) { Say("Warnung: " + Text); }

    // Held by reference, so the request must outlive the job; RunCommand keeps it alive for the
    // whole run.
    const TCliRequest& Request;
    TProgress Progress;
};

// Euro amounts with two decimals and digit grouping, as FormatGrouped gives them.
std::string Money(double V)
{
    return U16ToUtf8(FormatGrouped(V, 2));
}

// Only the file name part is searched, so a dot in a directory name is never taken;
// "dir.v2/LV.X83" gives ".x83", and a name without a dot gives "". Only ASCII letters are lowered.
std::string LowerExtension(const std::string& Name)
{
    const std::string file = std::filesystem::path(Name).filename().string();
    const std::size_t dot = file.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// ".p83" and the like: a GAEB letter, "8" and the exchange phase.
bool IsPhaseExtension(const std::string& Ext, std::string_view Letters)
{
    // Letters must be lowercase, as the extension is lowered first: ".x83" with "pdx" passes,
    // ".x8" and ".xa3" do not.
    return Ext.size() == 4 && Ext[0] == '.' && Letters.find(Ext[1]) != std::string_view::npos && Ext[2] == '8' &&
           Ext[3] >= '0' && Ext[3] <= '9';
}

// TUsageError, not TCliFailure: a refused output name counts as an argument error and points to
// the command's help.
[[noreturn]] void RefuseName(const std::string& Command, const std::string& What)
{
    throw TUsageError("Fehler: " + What + "\n\"brisolt " + Command + " --help\" zeigt Angaben und Optionen.");
}

// The name for messages; "-" is shown as "Standardausgabe".
std::string Shown(const std::string& Out)
{
    return IsStdStream(Out) ? std::string("Standardausgabe") : Out;
}

// A summary goes to standard output, unless the data itself went there.
void Summary(TJob& Job, const std::string& Out, const std::string& Text)
{
    // The progress line is finished first; when the data itself went to standard output, the
    // summary goes to standard error through Say so it never mixes into the data.
    Job.Progress.Done();
    if (IsStdStream(Out))
        Job.Say(Text);
    else
        WriteStdout(SafeUtf8(Text) + "\n");
}

std::unique_ptr<TGaebDoc> Load(TJob& Job, const TInputFile& In)
{
    Job.Progress.Step("Lesen: " + SafeUtf8(In.Shown()));
    std::unique_ptr<TGaebDoc> doc;
    try {
        doc = LoadGaebFile(In.Path());
    } catch (const std::exception& e) {
        // Tell replaces a temporary path from standard input with "Standardeingabe" before the
        // name test below.
        const std::string reason = In.Tell(e.what());
        // The reason of a file error names the file already; a format error does not.
        const std::string intro = reason.find(In.Shown()) != std::string::npos
                                      ? "Die Datei konnte nicht gelesen werden:"
                                      : "Die Datei \"" + In.Shown() + "\" konnte nicht gelesen werden:";
        throw TCliFailure(intro + "\n" + reason);
    }
    // Each load warning is prefixed with the shown input name.
    for (const std::u16string& warning : doc->LoadWarnings)
        Job.Warn(In.Shown() + ": " + U16ToUtf8(warning));
    return doc;
}

// GAEB 90 is read, not written: a .D8x name for an LV read from it gets GAEB 2000.
void WarnIfGaeb90Name(TJob& Job, const TGaebDoc& Doc, const std::string& Out)
{
    const std::string ext = LowerExtension(Out);
    // Only an LV read from GAEB 90 is warned; for "LV.d83" the advice is ".X83", built from the
    // last two characters of the extension.
    if (Doc.FileFormat == gfGaeb90 && ext.size() == 4 && ext[1] == 'd')
        Job.Warn("\"" + Out + "\" wird als GAEB 2000 geschrieben, nicht als GAEB 90; für ein LV aus GAEB 90 passt .X" +
                 ext.substr(2) + " (GAEB DA XML).");
}

// Runs a writing step; an error gets the introduction Intro.
template <typename F>
void Writing(const std::string& Intro, F Step)
{
    // A TCliFailure is rethrown as it is, since its message is already complete; any other
    // exception gets Intro on a line of its own above its text.
    try {
        Step();
    } catch (const TCliFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw TCliFailure(Intro + "\n" + e.what());
    }
}

// Empty gives "keine Austauschphase", "83" gives "DA 83" with DPName's text in parentheses.
std::string PhaseText(std::u16string_view DP)
{
    return DP.empty() ? std::string("keine Austauschphase")
                      : "DA " + U16ToUtf8(DP) + " (" + U16ToUtf8(DPName(DP)) + ")";
}

// Depth first in document order; the children of every item are searched, positions included, and
// only positions without an EP are collected.
void CollectUnpriced(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<const TGaebItem*>& Out)
{
    for (const auto& item : Items) {
        if (item->Kind == gkPosition && !item->HasEP)
            Out.push_back(item.get());
        CollectUnpriced(item->Children, Out);
    }
}

// Two passes over the listed entries: the first finds the widest OZ, the second pads each OZ to it
// so the texts line up; with 23 unpriced positions, 20 are listed and "… und 3 weitere" follows.
void ReportUnpriced(TJob& Job, const TGaebDoc& Doc)
{
    std::vector<const TGaebItem*> unpriced;
    CollectUnpriced(Doc.Items, unpriced);
    if (unpriced.empty())
        return;
    std::string text = unpriced.size() == 1 ? std::string("1 Position hat noch keinen Einheitspreis:")
                                            : std::to_string(unpriced.size()) + " Positionen haben noch keinen Einheitspreis:";
    std::size_t ozWidth = 0;
    for (std::size_t i = 0; i < unpriced.size() && i < kListedUnpriced; ++i)
        ozWidth = std::max(ozWidth, DisplayWidth(unpriced[i]->OZ));
    for (std::size_t i = 0; i < unpriced.size() && i < kListedUnpriced; ++i) {
        std::u16string oz = SafeText(unpriced[i]->OZ);
        oz.append(ozWidth - DisplayWidth(oz), u' ');
        text += "\n  " + U16ToUtf8(oz) + "  " + U16ToUtf8(FitWidth(SafeText(unpriced[i]->Kurztext), kListedTextWidth));
    }
    if (unpriced.size() > kListedUnpriced)
        text += "\n  \u2026 und " + std::to_string(unpriced.size() - kListedUnpriced) + " weitere";
    Job.Warn(text);
}

// Applies the price source Name to Doc and tells the result; raises TCliFailure
// with the source's faults, nothing applied then.
// Full tells the counts as well; else only prices to review and notes are told
// (a bid names the positions still without a price itself).
void ApplyPriceSource(TJob& Job, TGaebDoc& Doc, const std::string& Name, bool AcceptChanged, bool Full)
{
    // TInputFile lets "-" read the price source from standard input.
    Job.Progress.Step("Preise lesen: " + SafeUtf8(Name));
    TInputFile src(Name);
    TPriceResult result;
    try {
        result = ApplyPriceTable(Doc, ReadPriceSource(Doc, src.Path()), AcceptChanged);
    } catch (const std::exception& e) {
        const std::string message = e.what();
        // A message starting "Die Preisdatei " gets the shown name through NamePriceFile, any
        // other gets an introduction naming the source; Tell then removes a temporary path.
        throw TCliFailure(src.Tell(message.starts_with("Die Preisdatei ")
                                       ? NamePriceFile(message, src.Shown())
                                       : "Die Preisquelle \"" + src.Shown() + "\" ist nicht zu lesen:\n" + message));
    }
    // Without Full, a run with nothing to review and no notes stays silent.
    if (!Full && result.Reviews.empty() && result.Notes.empty())
        return;
    std::string text = "Preise aus " + src.Shown() + ": " + PriceResultText(result);
    std::size_t left = 0;
    // Counts the reviewed prices not taken, so the hint about --accept-changed appears only when
    // one was left out.
    for (const TPriceReview& r : result.Reviews)
        left += r.Taken ? 0 : 1;
    if (left > 0)
        text += "\nDie Preise \"geändert, bitte prüfen\" wurden nicht übernommen; nach Prüfung übernimmt sie "
                "--accept-changed.";
    Job.Say(text);
}

void CmdTree(TJob& Job, const TCliRequest& R)
{
    TInputFile in(R.Files[0]);
    auto doc = Load(Job, in);
    Job.Progress.Step("Ausgeben");
    // JSON, or the tree fitted to the terminal's width.
    const std::string text = R.Json ? DumpJson(DocToJson(*doc)) : TreeText(*doc, TerminalColumns());
    // The progress line is finished before the data goes out.
    Job.Progress.Done();
    WriteStdout(text);
}

void CmdInfo(TJob& Job, const TCliRequest& R)
{
    TInputFile in(R.Files[0]);
    auto doc = Load(Job, in);
    const std::string text = R.Json ? DumpJson(DocInfoJson(*doc)) : InfoText(*doc);
    Job.Progress.Done();
    WriteStdout(text);
}

void CmdConvert(TJob& Job, const TCliRequest& R)
{
    const std::string& out = R.Files[1];
    const std::string ext = LowerExtension(out);
    // Standard output is always accepted; a file name must end in .xml or a phase extension with
    // p, d or x.
    if (!IsStdStream(out) && ext != ".xml" && !IsPhaseExtension(ext, "pdx"))
        RefuseName("convert", "\"convert\" schreibt nur die Endungen .P8x, .D8x (GAEB 2000), .X8x und .xml "
                              "(GAEB DA XML), x die Austauschphase (z. B. .X83); \"" + out + "\" hat keine davon.");
    CheckOutput(out, {R.Files[0]}, R.Force);
    TInputFile in(R.Files[0]);
    auto doc = Load(Job, in);
    // An LV without an exchange phase is taken as DA 83 for the name check and the summary.
    const std::u16string phase = doc->DP.empty() ? std::u16string(u"83") : doc->DP;
    // For "LV.x84" with an LV in DA 83 the name and the phase differ, so a warning is given, with
    // the hint that bids are written by "bid".
    if (IsPhaseExtension(ext, "pdx") && Utf8ToU16(ext.substr(2)) != phase) {
        std::string text = "Der Name \"" + out + "\" steht für DA " + ext.substr(2) +
                           ", die Datei wird aber mit der Austauschphase des LV geschrieben: " + PhaseText(phase) + ".";
        if (ext.substr(2) == "84")
            text += " Ein Angebot schreibt \"brisolt bid\".";
        Job.Warn(text);
    }
    Job.Progress.Step("Schreiben: " + SafeUtf8(Shown(out)));
    WarnIfGaeb90Name(Job, *doc, out);
    // Used only for the summary: on standard output the kind follows the document's own format,
    // for a file it follows the name.
    const bool xml = IsStdStream(out) ? doc->FileFormat != gfP2000 : IsXmlFileName(out);
    std::vector<std::u16string> losses;
    // The writer collects what the target format cannot keep in losses; these are warned after a
    // successful write.
    Writing("Die Datei konnte nicht gespeichert werden:",
        [&] { WriteOutput(out, GaebFileBytes(*doc, out, wmSave, Now(), &losses)); });
    for (const std::u16string& warning : losses)
        Job.Warn(U16ToUtf8(warning));
    const TDocStats stats = CountItems(*doc);
    Summary(Job, out, "Gespeichert: " + Shown(out) + " (" + (xml ? "GAEB DA XML" : "GAEB 2000") + ", DA " +
                          U16ToUtf8(phase) + ", " + std::to_string(stats.Positionen) + " Positionen)");
}

void CmdBid(TJob& Job, const TCliRequest& R)
{
    const std::string& out = R.Files[1];
    const std::string ext = LowerExtension(out);
    // A bid only goes to a DA 84 name or to standard output.
    if (!IsStdStream(out) && ext != ".p84" && ext != ".x84" && ext != ".d84")
        RefuseName("bid", "Ein Angebot (DA 84) wird als .P84, .D84 (GAEB 2000) oder .X84 (GAEB DA XML) "
                          "geschrieben; \"" + out + "\" hat keine dieser Endungen.");
    // The output must not replace the LV, the price source or the bidder file.
    CheckOutput(out, {R.Files[0], R.Prices, R.Bidder}, R.Force);
    TInputFile in(R.Files[0]);
    auto doc = Load(Job, in);
    // A phase other than 83 or 84 is only warned; the bid is still built.
    if (doc->DP != u"83" && doc->DP != u"84")
        Job.Warn(in.Shown() + " hat " + PhaseText(doc->DP) +
                 ", ist also keine Angebotsaufforderung (DA 83); das Angebot wird trotzdem geschrieben.");

    // Every problem of the inputs is told in one run.
    std::vector<std::string> problems;
    if (!R.Prices.empty()) {
        try {
            ApplyPriceSource(Job, *doc, R.Prices, R.AcceptChanged, false);
        } catch (const std::exception& e) {
            problems.push_back(e.what());
        }
    }
    if (!R.Bidder.empty()) {
        try {
            // TInputFile sits inside the outer try, so a failure reading standard input is
            // recorded as a problem too.
            TInputFile ini(R.Bidder);
            try {
                ReadBidderIni(ini.Path(), *doc);
            } catch (const std::exception& e) {
                // The inner catch only replaces a temporary path in the message; the outer one
                // records it.
                throw TCliFailure(ini.Tell(e.what()));
            }
        } catch (const std::exception& e) {
            problems.push_back(e.what());
        }
    } else if (TrimView(doc->BieterName1).empty()) {
        problems.push_back("Die Bieterangaben fehlen: --bidder DATEI nennt eine INI-Datei mit dem Abschnitt [Bieter] "
                           "und dem Firmennamen unter Name1 (\"brisolt bid --help\" zeigt ein Beispiel).");
    }
    // All problems are joined with blank lines and end with the note that nothing was written.
    if (!problems.empty()) {
        std::string text;
        for (const std::string& p : problems)
            text += p + "\n\n";
        throw TCliFailure(text + "Die Angebotsdatei wurde nicht geschrieben.");
    }
    // CheckBidderForBid runs only after the bidder data has been read.
    Writing("Die Angebotsdatei wurde nicht geschrieben:", [&] { CheckBidderForBid(*doc); });
    WarnIfGaeb90Name(Job, *doc, out);
    ReportUnpriced(Job, *doc);
    // Open entries are the bidder's to judge, as unpriced positions are: named, not refused.
    const std::vector<TBidderEntry> entries = CollectBidderEntries(*doc);
    // Open entries are listed up to the same limit as unpriced positions.
    if (const std::u16string open = OpenEntriesReport(entries, kListedUnpriced); !open.empty())
        Job.Warn(U16ToUtf8(open));
    // Only for names that are not XML, whose format may drop the entries.
    if (!IsXmlFileName(out))
        if (const std::u16string lost = EntriesLostInTextlessBid(entries); !lost.empty())
            Job.Warn(U16ToUtf8(lost));
    Job.Progress.Step("Schreiben: " + SafeUtf8(Shown(out)));
    std::vector<std::u16string> losses;
    Writing("Die Angebotsdatei konnte nicht geschrieben werden:",
        [&] { WriteOutput(out, GaebFileBytes(*doc, out, wmAngebot, Now(), &losses)); });
    for (const std::u16string& warning : losses)
        Job.Warn(U16ToUtf8(warning));
    // The summary shows the net total and the gross total from GrossTotal.
    Summary(Job, out, "Die Angebotsdatei wurde erstellt:\n" + Shown(out) + "\n\nAngebotssumme netto: " +
                          Money(doc->Total()) + " \u20AC, brutto: " + Money(GrossTotal(*doc)) + " \u20AC");
}

void CmdPrices(TJob& Job, const TCliRequest& R)
{
    const std::string& out = R.Files[1];
    CheckOutput(out, {R.Files[0]}, R.Force);
    TInputFile in(R.Files[0]);
    auto doc = Load(Job, in);
    // Only ".xlsx" gives a workbook; any other name gives the CSV template.
    const bool xlsx = LowerExtension(out) == ".xlsx";
    // This check runs after loading, as it depends on the chosen kind.
    if (xlsx && IsStdStream(out) && ::isatty(STDOUT_FILENO))
        RefuseName("prices", "Eine Arbeitsmappe geht nicht auf das Terminal; leiten Sie die Standardausgabe um.");
    Writing("Die Preisvorlage konnte nicht geschrieben werden:",
        [&] { WriteOutput(out, xlsx ? PriceXlsxTemplate(*doc, Now()) : PriceCsvTemplate(*doc)); });
    const TDocStats stats = CountItems(*doc);
    const std::size_t entries = CollectBidderEntries(*doc).size();
    // The count of priced positions is Positionen minus PositionenOhneEP: 40 positions with 5
    // unpriced give "35 mit Einheitspreis"; bidder entries are named only when there are any.
    Summary(Job, out, "Die Preisvorlage wurde erstellt: " + Shown(out) + " (" + std::to_string(stats.Positionen) +
                          " Positionen, " + std::to_string(stats.Positionen - stats.PositionenOhneEP) +
                          " mit Einheitspreis" +
                          (entries == 0 ? std::string()
                                        : ", " + std::to_string(entries) + (entries == 1 ? " Bieterangabe" : " Bieterangaben")) +
                          ")");
}

void CmdFill(TJob& Job, const TCliRequest& R)
{
    // Here the output is the third name: LV, price source, output.
    const std::string& out = R.Files[2];
    const std::string ext = LowerExtension(out);
    if (!IsStdStream(out) && ext != ".xml" && !IsPhaseExtension(ext, "pdx"))
        RefuseName("fill", "\"fill\" schreibt nur die Endungen .P8x, .D8x (GAEB 2000), .X8x und .xml "
                           "(GAEB DA XML); \"" + out + "\" hat keine davon.");
    // Neither the LV nor the price source may be overwritten.
    CheckOutput(out, {R.Files[0], R.Files[1]}, R.Force);
    TInputFile in(R.Files[0]);
    auto doc = Load(Job, in);
    // Full is set, so the counts of the price source are always told.
    ApplyPriceSource(Job, *doc, R.Files[1], R.AcceptChanged, true);
    Job.Progress.Step("Schreiben: " + SafeUtf8(Shown(out)));
    std::vector<std::u16string> losses;
    Writing("Die Datei konnte nicht gespeichert werden:",
        [&] { WriteOutput(out, GaebFileBytes(*doc, out, wmSave, Now(), &losses)); });
    for (const std::u16string& warning : losses)
        Job.Warn(U16ToUtf8(warning));
    Summary(Job, out, "Gespeichert: " + Shown(out) + " (Gesamtsumme netto " + Money(doc->Total()) + " \u20AC)");
}

void CmdDiff(TJob& Job, const TCliRequest& R)
{
    // The first file is the old state, the second the new one.
    TInputFile a(R.Files[0]);
    auto oldDoc = Load(Job, a);
    TInputFile b(R.Files[1]);
    auto newDoc = Load(Job, b);
    Job.Progress.Step("Vergleichen");
    const TLvDiff diff = CompareLvs(*oldDoc, *newDoc);
    const std::string text =
        R.Json ? DumpJson(DiffToJson(diff)) : DiffText(diff, a.Shown(), b.Shown(), TerminalColumns());
    Job.Progress.Done();
    WriteStdout(text);
}

void CmdPdf(TJob& Job, const TCliRequest& R)
{
    const std::string& out = R.Files[1];
    // Refused before reading, as binary output to a terminal is never wanted.
    if (IsStdStream(out) && ::isatty(STDOUT_FILENO))
        RefuseName("pdf", "Ein PDF geht nicht auf das Terminal; leiten Sie die Standardausgabe um (\"> LV.pdf\").");
    CheckOutput(out, {R.Files[0]}, R.Force);
    TInputFile in(R.Files[0]);
    auto doc = Load(Job, in);
    // A file is named without its directory; standard input as "Standardeingabe".
    const std::string source = IsStdStream(R.Files[0]) ? in.Shown() : std::filesystem::path(R.Files[0]).filename().string();
    Job.Progress.Step("PDF setzen");
    int pages = 0;
    std::vector<std::u16string> warnings;
    // Only for the summary: fillable price fields are named only for an LV without prices and
    // without --no-form.
    const bool form = !R.NoForm && !doc->HasPrices();
    Writing("Das PDF konnte nicht erstellt werden:", [&] {
        TReport report(*doc, Utf8ToU16(source), !R.NoForm, Now());
        // A priced LV's VAT at the rate the file names, else at 19 %.
        report.UStSatz = 19;
        VatRateOfSource(*doc, report.UStSatz);
        report.Layout();
        // Pages and warnings are copied out, as the report lives only inside the step.
        pages = report.Pdf->PageCount();
        warnings = report.Warnings;
        // The write runs inside the step so that its failure gets the PDF introduction too.
        Job.Progress.Step("Schreiben: " + SafeUtf8(Shown(out)));
        WriteOutput(out, report.Pdf->SaveToBytes());
    });
    for (const std::u16string& warning : warnings)
        Job.Warn(U16ToUtf8(warning));
    Summary(Job, out, "Das PDF wurde erstellt: " + Shown(out) + " (" + std::to_string(pages) +
                          (pages == 1 ? " Seite" : " Seiten") + (form ? ", mit ausfüllbaren Preisfeldern)" : ")"));
}

} // namespace

// "pruefen" runs before any TJob exists and its result is the exit code; the other commands answer
// 0 and report failure by exception.
int RunCommand(const TCliRequest& R)
{
    if (R.Command == "pruefen")
        return RunCheck(R);
    TJob job(R);
    if (R.Command == "tree")
        CmdTree(job, R);
    else if (R.Command == "info")
        CmdInfo(job, R);
    else if (R.Command == "convert")
        CmdConvert(job, R);
    else if (R.Command == "bid")
        CmdBid(job, R);
    else if (R.Command == "prices")
        CmdPrices(job, R);
    else if (R.Command == "fill")
        CmdFill(job, R);
    else if (R.Command == "diff")
        CmdDiff(job, R);
    else if (R.Command == "pdf")
        CmdPdf(job, R);
    return 0;
}
