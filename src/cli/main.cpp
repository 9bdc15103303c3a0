// brisolt: the command-line tool on the GAEB core.
// Exit codes: 0 success, 1 a file could not be read or written, 2 wrong usage.

#include "DocJson.h"
#include "TreeText.h"
#include "pdf/GaebPdf.h"
#include "read/GaebCodepage.h"
#include "read/GaebP2000.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace {

constexpr int kExitFileError = 1;
constexpr int kExitUsage = 2;

// A file error on the way in or out, with the tool's own introduction.
struct TFileFailure {
    std::string Message;
};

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

std::unique_ptr<TGaebDoc> LoadOrFail(const std::string& FileName)
{
    try {
        return LoadP2000(FileName);
    } catch (const std::exception& e) {
        throw TFileFailure{std::string("Die Datei konnte nicht gelesen werden:\n") + e.what()};
    }
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"brisolt - GAEB-Dateien lesen, pr\u00FCfen und umwandeln"};
    app.require_subcommand(1);
    GermanHelp(app);

    std::string file;
    bool json = false;
    auto* tree = app.add_subcommand("tree", "Zeigt das LV als eingerückte Tabelle");
    tree->add_option("FILE", file, "GAEB-Datei")->required()->type_name("DATEI");
    tree->add_flag("--json", json, "Das ganze Dokument als JSON ausgeben");
    auto* info = app.add_subcommand("info", "Zeigt die Eckdaten des LV");
    std::string outFile;
    bool noForm = false;
    auto* pdf = app.add_subcommand("pdf", "Druckt das LV als PDF; ohne Preise mit ausfüllbaren EP-Feldern");
    pdf->add_option("IN", file, "GAEB-Datei")->required()->type_name("DATEI");
    pdf->add_option("OUT", outFile, "PDF-Datei")->required()->type_name("DATEI");
    pdf->add_flag("--no-form", noForm, "Keine Formularfelder");
    for (auto* sub : {tree, info, pdf})
        sub->set_help_flag("-h,--help", "Zeigt diese Hilfe");
    info->add_option("FILE", file, "GAEB-Datei")->required()->type_name("DATEI");
    info->add_flag("--json", json, "Als JSON ausgeben");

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
        if (tree->parsed()) {
            auto doc = LoadOrFail(file);
            std::cout << (json ? DumpJson(DocToJson(*doc)) : TreeText(*doc));
        } else if (info->parsed()) {
            auto doc = LoadOrFail(file);
            std::cout << (json ? DumpJson(DocInfoJson(*doc)) : InfoText(*doc));
        } else if (pdf->parsed()) {
            auto doc = LoadOrFail(file);
            const std::string source = std::filesystem::path(file).filename().string();
            CreateLvPdf(*doc, outFile, Utf8ToU16(source), !noForm);
        }
        std::cout.flush();
        return 0;
    } catch (const TFileFailure& f) {
        std::cerr << f.Message << '\n';
        return kExitFileError;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return kExitFileError;
    }
}
