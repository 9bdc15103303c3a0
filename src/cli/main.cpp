// brisolt: the command-line tool on the GAEB core.
// Exit codes: 0 success, 1 a file could not be read or written, 2 wrong usage.

#include "Commands.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

constexpr int kExitFileError = 1;
constexpr int kExitUsage = 2;

// German wording of the command-line parser's complaints.
std::string UsageMessage(const CLI::ParseError& e)
{
    std::string reason = "Ungültiger Aufruf.";
    if (dynamic_cast<const CLI::RequiredError*>(&e))
        reason = "Befehl oder Datei fehlt.";
    else if (dynamic_cast<const CLI::ExtrasError*>(&e))
        reason = "Unbekannte Angabe.";
    else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e))
        reason = "Falsche Anzahl von Angaben.";
    else if (dynamic_cast<const CLI::ValidationError*>(&e))
        reason = "Ungültiger Wert.";
    return "Fehler: " + reason + "\n\"brisolt --help\" zeigt die Befehle.";
}

void GermanHelp(CLI::App& App)
{
    auto f = App.get_formatter();
    f->label("Usage", "Aufruf");
    f->label("OPTIONS", "OPTIONEN");
    f->label("SUBCOMMAND", "BEFEHL");
    f->label("SUBCOMMANDS", "BEFEHLE");
    f->label("Options", "Optionen");
    f->label("Subcommands", "Befehle");
    f->label("Positionals", "Angaben");
    f->label("REQUIRED", "PFLICHT");
    f->label("TEXT", "TEXT");
    App.set_help_flag("-h,--help", "Zeigt diese Hilfe");
    App.option_defaults()->group("Optionen");
}

CLI::App* Command(CLI::App& App, const std::string& Name, const std::string& Description)
{
    CLI::App* sub = App.add_subcommand(Name, Description);
    sub->set_help_flag("-h,--help", "Zeigt diese Hilfe");
    return sub;
}

void FileArg(CLI::App* Sub, const std::string& Name, std::string& Target, const std::string& Description)
{
    Sub->add_option(Name, Target, Description)->required()->type_name("DATEI");
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"brisolt - GAEB-Dateien lesen, prüfen, umwandeln, bepreisen und drucken"};
    app.require_subcommand(1);
    GermanHelp(app);

    std::string in, out, prices, bidder;
    bool json = false;
    bool noForm = false;

    auto* tree = Command(app, "tree", "Zeigt das LV als eingerückte Tabelle");
    FileArg(tree, "FILE", in, "GAEB-Datei");
    tree->add_flag("--json", json, "Das ganze Dokument als JSON ausgeben");

    auto* info = Command(app, "info", "Zeigt die Eckdaten des LV");
    FileArg(info, "FILE", in, "GAEB-Datei");
    info->add_flag("--json", json, "Als JSON ausgeben");

    auto* convert = Command(app, "convert", "Speichert das LV; die Endung von OUT wählt das Format");
    FileArg(convert, "IN", in, "GAEB-Datei");
    FileArg(convert, "OUT", out, "Zieldatei (.P8x, .D8x: GAEB 2000; .X8x, .xml: GAEB DA XML)");

    auto* bid = Command(app, "bid", "Schreibt das Angebot (DA 84)");
    FileArg(bid, "IN", in, "Ausschreibung");
    FileArg(bid, "OUT", out, "Angebotsdatei (.P84 oder .X84)");
    bid->add_option("--prices", prices, "Einheitspreise als CSV (Spalten OZ und EP)")->type_name("DATEI");
    bid->add_option("--bidder", bidder, "Bieterangaben als INI-Datei (Abschnitt Bieter)")->type_name("DATEI");

    auto* priceList = Command(app, "prices", "Schreibt die CSV-Vorlage für die Einheitspreise");
    FileArg(priceList, "IN", in, "GAEB-Datei");
    FileArg(priceList, "OUT", out, "CSV-Datei");

    auto* pdf = Command(app, "pdf", "Druckt das LV als PDF; ohne Preise mit ausfüllbaren EP-Feldern");
    FileArg(pdf, "IN", in, "GAEB-Datei");
    FileArg(pdf, "OUT", out, "PDF-Datei");
    pdf->add_flag("--no-form", noForm, "Keine Formularfelder");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << UsageMessage(e) << '\n';
        return kExitUsage;
    }

    try {
        if (tree->parsed())
            CmdTree(in, json);
        else if (info->parsed())
            CmdInfo(in, json);
        else if (convert->parsed())
            CmdConvert(in, out);
        else if (bid->parsed())
            CmdBid(in, out, prices, bidder);
        else if (priceList->parsed())
            CmdPrices(in, out);
        else if (pdf->parsed())
            CmdPdf(in, out, !noForm);
        std::cout.flush();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return kExitFileError;
    }
}
