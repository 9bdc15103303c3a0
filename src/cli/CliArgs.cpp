/*
 * Holds the table of commands with their arguments, options and German help texts, and parses a
 * command line against it into a TCliRequest. ParseArgs first handles tool help and version, then
 * looks up the command, then walks the remaining words as options or positional files. Finally it
 * checks the argument count and that at most one input reads standard input. Every usage error
 * goes through Fail, which throws TUsageError with a pointer to the fitting help, and unknown
 * words get a suggestion from Closest, built on EditDistance. HelpText renders the same table.
 */
#include "CliArgs.h"

#include "model/Version.h"
#include "read/GaebCodepage.h"

#include <algorithm>

namespace {

// Ids that SetOption maps onto TCliRequest fields; opHelp also fills the Id of the --version line
// in the tool help, where it is only displayed.
enum TOptionId { opJson, opNoForm, opForce, opPrices, opBidder, opGegen, opXsd, opAcceptChanged, opHelp };

// Short and Value are tested as C strings with *p, so an option without a short name or without a
// value must use "" and never null.
struct TOptionDef {
    TOptionId Id;
    const char* Long;
    const char* Short; // "" when none
    const char* Value; // "" for a flag
    const char* Help;
};

// HelpText indexes Args and ArgHelp together, so both need the same length; the count of Args is
// also the exact number of positional files ParseArgs accepts.
struct TCommandSpec {
    const char* Name;
    const char* Summary;
    std::vector<const char*> Args;     // argument names in order
    std::vector<const char*> ArgHelp;  // one per argument
    std::vector<TOptionDef> Options;  // -h/--help not counted
    const char* Text;                  // what the command does, with its rules
    const char* Example;
};

// Shared definitions reused in several option lists; kHelpOption is not listed per command but
// appended to each command's options at parse time and in HelpText.
const TOptionDef kForce{opForce, "--force", "-f", "", "Eine vorhandene Datei AUS ersetzen"};
const TOptionDef kHelpOption{opHelp, "--help", "-h", "", "Zeigt diese Hilfe"};

const TOptionDef kAcceptChanged{opAcceptChanged, "--accept-changed", "", "",
    "Auch Preise übernehmen, die \"geändert, bitte prüfen\" sind"};

// Help sections that HelpText appends only to the commands taking a price source, a CSV table or a
// bidder file.
const char* const kSourceRules =
    "Preisquellen, erkannt am Inhalt der Datei, nicht an ihrer Endung:\n"
    "  CSV       die Preistabelle (Regeln unten)\n"
    "  XLSX      eine Excel-Arbeitsmappe, z. B. die Vorlage von \"brisolt prices LV Preise.xlsx\": das\n"
    "            erste Tabellenblatt, die Spalten OZ und EP nach ihren Überschriften; Zahlen werden\n"
    "            genommen, wie sie gespeichert sind, Texte wie in der CSV-Tabelle gelesen\n"
    "  GAEB      eine frühere Fassung des LV oder ein früheres Angebot (GAEB 2000, GAEB DA XML):\n"
    "            Preise nach OZ. Wo Kurztext, Einheit oder Art der Position abweichen, gilt der\n"
    "            Preis als \"geändert, bitte prüfen\" und wird nur mit --accept-changed übernommen\n"
    "  PDF       das ausgefüllte PDF-Formular dieses LV (\"brisolt pdf\"): die Felder EP_1 …; ein\n"
    "            Formular eines anderen LV oder einer anderen Fassung wird abgelehnt\n"
    "In einer CSV-Tabelle oder Arbeitsmappe löscht ein leeres EP den Preis; ein Formular oder eine\n"
    "GAEB-Datei ohne Preis einer Position lässt deren Preis stehen. Gibt es einen Fehler, wird\n"
    "kein Preis übernommen.\n"
    "Bieterangaben im Text (\"angebotenes Fabrikat: …\") trägt jede Quelle mit ein: Tabelle und\n"
    "Arbeitsmappe in ihren Zeilen mit Angabe-Nr und Angabe, das Formular aus seinen Feldern\n"
    "Angabe_…, ein früheres Angebot, wo das LV dieselbe Angabe verlangt.\n";

const char* const kCsvRules =
    "Preistabelle (CSV): UTF-8, Felder durch \";\" getrennt (auch TAB oder \",\", wie in der\n"
    "Kopfzeile), die Kopfzeile nennt die Spalten OZ und EP; weitere Spalten werden nicht gelesen,\n"
    "außer Angabe-Nr und Angabe: eine Zeile mit Angabe-Nr füllt die Bieterangabe dieser Nummer im\n"
    "Text der Position (ein leeres Feld macht sie wieder offen) und trägt kein EP.\n"
    "Die Spalte OZ muss als Text eingelesen werden, sonst macht die Tabellenkalkulation aus\n"
    "1.010 die Zahl 1010. Ein leeres EP löscht den Preis der Position; Positionen, die in der\n"
    "Tabelle fehlen, behalten ihren Preis. Preise deutsch (1.234,50 1234,50 1234 12,5 €) oder mit\n"
    "Dezimalpunkt (1234.50), höchstens drei Nachkommastellen. Abgelehnt wird, was nicht\n"
    "eindeutig ist: 5.120 (5120 oder 5,12?), 1,234.50, 1e3, 12,3456. Alle Fehler der Tabelle\n"
    "werden mit Zeile und Spalte gemeldet, und es wird dann nichts geschrieben.\n";

const char* const kIniRules =
    "Bieterdatei (INI, UTF-8 oder Windows-1252):\n"
    "  [Bieter]\n"
    "  Name1=Muster Bau GmbH      (Pflicht: der Firmenname)\n"
    "  Name2=Niederlassung Süd\n"
    "  Strasse=Hauptstraße 1\n"
    "  PLZ=12345\n"
    "  Ort=Musterstadt\n";

// Built once on first call as a function-local static, so the pointers FindCommand returns stay
// valid for the whole run; this order is the order of the tool help and of the command list in the
// missing-command error.
const std::vector<TCommandSpec>& Commands()
{
    static const std::vector<TCommandSpec> commands{
        {"tree", "Zeigt das LV als eingerückte Tabelle", {"DATEI"}, {"GAEB-Datei (GAEB 90, GAEB 2000 oder GAEB DA XML)"},
         {{opJson, "--json", "", "", "Das ganze Dokument als JSON ausgeben"}},
         "Zeigt OZ, Kurztext, Menge, Einheit, Einheitspreis und Gesamtpreis jeder Zeile, zuletzt die\n"
         "Nettosumme. Die Tabelle passt sich der Breite des Terminals an; OZ und Beträge werden\n"
         "nie gekürzt, nur der Kurztext. In eine Datei oder Pipe geht die volle Breite.\n",
         "brisolt tree Rohbau.P83 | less -S"},
        {"info", "Zeigt die Eckdaten des LV", {"DATEI"}, {"GAEB-Datei"},
         {{opJson, "--json", "", "", "Als JSON ausgeben"}},
         "Zeigt Format, Austauschphase, Projekt, LV, Datum, Bieter (eines Angebots), die Zahl der\n"
         "Bereiche, Positionen und Hinweise, die Positionen ohne Einheitspreis und die Summen.\n",
         "brisolt info Angebot.X84"},
        {"convert", "Speichert das LV als GAEB 2000 oder GAEB DA XML", {"EIN", "AUS"},
         {"GAEB-Datei", "Zieldatei: .P8x oder .D8x (GAEB 2000), .X8x oder .xml (GAEB DA XML)"}, {kForce},
         "Die Endung von AUS wählt das Format; die Austauschphase bleibt die des LV (eine Endung mit\n"
         "anderer Phase wird gemeldet). Mit AUS \"-\" geht die Datei im Format von EIN auf die\n"
         "Standardausgabe, ein LV aus GAEB 90 (.D8x), das nicht geschrieben wird, als GAEB DA XML.\n",
         "brisolt convert Rohbau.P83 Rohbau.X83"},
        {"prices", "Schreibt die Vorlage für die Einheitspreise (CSV oder Excel)", {"EIN", "AUS"},
         {"GAEB-Datei", "CSV-Datei (\"-\": Standardausgabe) oder .xlsx (Excel-Arbeitsmappe)"}, {kForce},
         "Eine Zeile je Position: OZ;Kurztext;Menge;ME;EP, mit den Preisen, die das LV schon hat.\n"
         "Texte, die eine Tabellenkalkulation als Formel ausführen würde (=, +, -, @ am Anfang),\n"
         "beginnen mit einem Apostroph; beim Einlesen wird er wieder entfernt.\n"
         "Endet AUS auf .xlsx, entsteht eine Excel-Arbeitsmappe: oben Name und Phase des LV, dann\n"
         "OZ (als Text), Kurztext, Menge, ME, EP und GP (Formel =RUNDEN(Menge*EP;2)), Bereichs-\n"
         "summen und die Gesamtsumme netto; das Blatt ist bis auf die Spalte EP geschützt.\n"
         "Verlangen Positionen Bieterangaben im Text, folgen die Spalten Angabe-Nr und Angabe und\n"
         "unter jeder solchen Position eine Zeile je Angabe, in der sie eingetragen wird (die Angabe\n"
         "eines Hinweistexts steht, wo er steht, mit \"Hinweis 3\" für den dritten Hinweistext des LV).\n",
         "brisolt prices Rohbau.P83 Preise.xlsx"},
        {"bid", "Schreibt das Angebot (DA 84)", {"EIN", "AUS"},
         {"Ausschreibung (DA 83)", "Angebotsdatei: .P84 oder .D84 (GAEB 2000), .X84 (GAEB DA XML)"},
         {{opPrices, "--prices", "", "PREISE", "Einheitspreise: CSV, Excel, GAEB-Datei oder PDF-Formular"},
          {opBidder, "--bidder", "", "INI", "Bieterangaben (Pflicht, wenn EIN keine enthält)"}, kAcceptChanged, kForce},
         "Nennt auf der Fehlerausgabe die Positionen, die noch keinen Einheitspreis haben, und\n"
         "warnt, wenn EIN keine Angebotsaufforderung (DA 83) ist. --prices nimmt eine CSV-Tabelle,\n"
         "eine Excel-Arbeitsmappe, eine GAEB-Datei oder ein ausgefülltes PDF-Formular. Auf eine\n"
         "Ausschreibung in GAEB 90 (.D83) passt ein Angebot als .X84; .D84 wird als GAEB 2000 geschrieben.\n",
         "brisolt bid Rohbau.P83 Angebot.P84 --prices Preise.xlsx --bidder Bieter.ini"},
        {"fill", "Trägt Einheitspreise aus einer Preisquelle in das LV ein", {"EIN", "PREISE", "AUS"},
         {"GAEB-Datei", "Preisquelle: CSV, Excel-Arbeitsmappe, GAEB-Datei oder PDF-Formular",
          "Zieldatei: .P8x oder .D8x (GAEB 2000), .X8x oder .xml (GAEB DA XML)"},
         {kAcceptChanged, kForce},
         "Schreibt das LV mit den übernommenen Preisen in seiner Austauschphase (ein Angebot schreibt\n"
         "\"brisolt bid\"). Meldet, wie viele Preise neu gesetzt, geändert und gelöscht wurden, die\n"
         "Preise \"geändert, bitte prüfen\" und die Positionen, die noch keinen Preis haben.\n",
         "brisolt fill Rohbau-neu.X83 Angebot-alt.X84 Rohbau-neu-bepreist.X83"},
        {"diff", "Vergleicht zwei LV", {"ALT", "NEU"}, {"GAEB-Datei, die frühere Fassung", "GAEB-Datei, die neue Fassung"},
         {{opJson, "--json", "", "", "Als JSON ausgeben"}},
         "Nennt die Positionen, die neu sind, entfallen, verschoben oder geändert wurden (OZ, Kurztext,\n"
         "Langtext, Menge, Einheit, Einheitspreis, Art), dann die Summen der Bereiche und die\n"
         "Gesamtsumme netto vorher und nachher. Positionen werden nach OZ zugeordnet, übrige mit\n"
         "gleichem Text als umnummeriert. Die Formate der beiden Dateien dürfen verschieden sein.\n",
         "brisolt diff Rohbau.X83 Rohbau-2.Ausgabe.P83"},
        {"pdf", "Druckt das LV als PDF", {"EIN", "AUS"}, {"GAEB-Datei", "PDF-Datei (\"-\": Standardausgabe)"},
         {{opNoForm, "--no-form", "", "", "Ohne ausfüllbare Preisfelder"}, kForce},
         "Ein LV ohne Preise bekommt ausfüllbare Felder für die Einheitspreise, deren Summen der\n"
         "PDF-Betrachter ausrechnet. Ein LV mit Preisen endet mit Umsatzsteuer und Bruttosumme,\n"
         "zum Steuersatz, den die Datei nennt, sonst zu 19 %.\n",
         "brisolt pdf Rohbau.P83 Rohbau.pdf"},
        {"pruefen", "Prüft eine GAEB-Datei oder ein Angebot vor der Abgabe", {"DATEI"},
         {"GAEB-Datei, meist das Angebot (DA 84)"},
         {{opGegen, "--gegen", "", "AUSSCHREIBUNG", "Das Angebot gegen seine Ausschreibung (DA 83) halten"},
          {opXsd, "--xsd", "", "ORDNER", "Ordner der GAEB-DA-XML-Schemas (XSD) für die Schemaprüfung"},
          {opJson, "--json", "", "", "Die Befunde als JSON ausgeben"}},
         "Meldet, was eine Vergabeplattform oder das Programm des Auftraggebers ablehnen würde, nach\n"
         "Fehlern, Warnungen und Hinweisen geordnet, mit der OZ der Position: Schemafehler (GAEB DA XML,\n"
         "mit --xsd), Stellen und Nachkommastellen von Mengen und Preisen, OZ-Maske, Längen und Zeichen,\n"
         "Positionen ohne Preis, Preise von 0, doppelte OZ, Summen, die nicht aufgehen, Wahl- und\n"
         "Bedarfspositionen, Austauschphase (ein DA 84 nennt Bieter und Preise, ein DA 83 keine) und\n"
         "mit --gegen jede Abweichung von der Ausschreibung außer Preisen und Bieter.\n"
         "Rückgabewert 0 ohne Fehler, 1 mit Fehlern (oder wenn eine Datei nicht zu lesen war).\n",
         "brisolt pruefen Angebot.X84 --gegen Rohbau.X83 --xsd /opt/gaeb-xsd"},
    };
    return commands;
}

// Exact-name linear lookup; null for an unknown name, which ParseArgs turns into a usage error and
// HelpText into the tool help.
const TCommandSpec* FindCommand(const std::string& Name)
{
    for (const TCommandSpec& c : Commands())
        if (Name == c.Name)
            return &c;
    return nullptr;
}

// The closest of Candidates, or empty when none is close enough to be meant.
std::string Closest(const std::string& Word, const std::vector<std::string>& Candidates)
{
    std::string best;
    std::size_t bestDistance = std::string::npos;
    for (const std::string& c : Candidates) {
        std::size_t d = EditDistance(Word, c);
        // A prefix of three or more letters is an abbreviation.
        if (Word.size() >= 3 && c.starts_with(Word))
            d = std::min<std::size_t>(d, 1);
        // The strict comparison keeps the earlier candidate on a tie, so table order decides.
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    // The allowed distance is 2 for words up to eight characters, then a third of the length, e.g.
    // 4 for a twelve-character word; "--jsn" is 1 from "--json" and gets suggested.
    const std::size_t limit = std::max<std::size_t>(2, Word.size() / 3);
    return bestDistance <= limit ? best : std::string();
}

std::string Quote(const std::string& S)
{
    return "\"" + S + "\"";
}

// Every usage error ends here; an empty Command points the hint at the tool help, any other at
// that command's help, and the exception carries both lines.
[[noreturn]] void Fail(const std::string& What, const std::string& Command)
{
    const std::string help = Command.empty()
                                 ? "\"brisolt --help\" zeigt die Befehle, \"brisolt BEFEHL --help\" ihre Optionen."
                                 : "\"brisolt " + Command + " --help\" zeigt Angaben und Optionen.";
    throw TUsageError(What + "\n" + help);
}

std::string Suggest(const std::string& Word, const std::vector<std::string>& Candidates)
{
    const std::string c = Closest(Word, Candidates);
    return c.empty() ? std::string() : " Meinten Sie " + Quote(c) + "?";
}

// Joins names the German way: "DATEI" alone, "EIN und AUS", "EIN, PREISE und AUS".
std::string ArgList(const TCommandSpec& C)
{
    std::string s;
    for (std::size_t i = 0; i < C.Args.size(); ++i)
        s += (i == 0 ? "" : i + 1 == C.Args.size() ? " und " : ", ") + std::string(C.Args[i]);
    return s;
}

// Flags ignore Value; value options overwrite their field, so a repeated option keeps its last
// value.
void SetOption(TCliRequest& R, TOptionId Id, const std::string& Value)
{
    switch (Id) {
    case opJson: R.Json = true; break;
    case opNoForm: R.NoForm = true; break;
    case opForce: R.Force = true; break;
    case opPrices: R.Prices = Value; break;
    case opBidder: R.Bidder = Value; break;
    case opGegen: R.Gegen = Value; break;
    case opXsd: R.XsdDir = Value; break;
    case opAcceptChanged: R.AcceptChanged = true; break;
    case opHelp: R.Help = true; break;
    }
}

// What an option's value names, for the message when it is missing.
std::string ValueWord(const TOptionDef& O)
{
    return O.Id == opXsd ? "der Ordner" : "der Dateiname";
}

// Options without a short name are indented four spaces, the width of "-f, ", so all long names
// line up.
std::string OptionLine(const TOptionDef& O)
{
    std::string left = std::string(O.Short).empty() ? "    " : std::string(O.Short) + ", ";
    left += O.Long;
    if (*O.Value)
        left += std::string(" ") + O.Value;
    std::string line = "  " + left;
    // Pads the left part to column 22 so help texts line up; a longer left part gets a single
    // space instead.
    line.append(line.size() < 22 ? 22 - line.size() : 1, ' ');
    return line + O.Help + "\n";
}

} // namespace

// Dynamic table of prefix distances with insertion, deletion and substitution, plus a swap of two
// adjacent characters counted as one edit, so "pruefne" is 1 from "pruefen"; the table has
// (n+1)(m+1) entries.
std::size_t EditDistance(const std::string& A, const std::string& B)
{
    const std::size_t n = A.size(), m = B.size();
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    // Border cells: turning a prefix into the empty word, or back, costs its length.
    for (std::size_t i = 0; i <= n; ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = A[i - 1] == B[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Trace for A="ab", B="ba": substitution gives d[2][2]=2, the swap gives d[0][0]+1=1.
            if (i > 1 && j > 1 && A[i - 1] == B[j - 2] && A[i - 2] == B[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

TCliRequest ParseArgs(const std::vector<std::string>& Args)
{
    TCliRequest r;
    // The names serve both the list in the missing-command error and the suggestions for an
    // unknown command.
    std::vector<std::string> commandNames;
    for (const TCommandSpec& c : Commands())
        commandNames.push_back(c.Name);
    if (Args.empty()) {
        std::string names;
        for (const std::string& n : commandNames)
            names += (names.empty() ? "" : ", ") + n;
        Fail("Fehler: Der Befehl fehlt (" + names + ").", "");
    }

    const std::string& first = Args[0];
    // Help and version are recognised only as the first word; any words after them are not read.
    if (first == "-h" || first == "--help") {
        r.Help = true;
        return r;
    }
    if (first == "--version" || first == "-V") {
        r.Version = true;
        return r;
    }
    // A lone "-" is not treated as an option here; it falls through to the command lookup and is
    // reported as an unknown command.
    if (first.starts_with("-") && first != "-") {
        // Options of a command stand behind it.
        for (const TCommandSpec& c : Commands())
            for (const TOptionDef& o : c.Options)
                if (first == o.Long || first == o.Short)
                    Fail("Fehler: Die Option " + Quote(first) + " gehört hinter den Befehl, z. B. \"brisolt " + c.Name +
                             " " + first + " …\".", "");
        Fail("Fehler: Unbekannte Option " + Quote(first) + "." + Suggest(first, {"--help", "--version"}), "");
    }
    const TCommandSpec* cmd = FindCommand(first);
    if (!cmd)
        Fail("Fehler: Unbekannter Befehl " + Quote(first) + "." + Suggest(first, commandNames), "");
    r.Command = cmd->Name;

    // Copy of the command's options with --help added so every command accepts -h; optionNames
    // holds only long names, so suggestions always use the long form.
    std::vector<TOptionDef> options = cmd->Options;
    options.push_back(kHelpOption);
    std::vector<std::string> optionNames;
    for (const TOptionDef& o : options)
        optionNames.push_back(o.Long);

    bool onlyFiles = false;
    for (std::size_t i = 1; i < Args.size(); ++i) {
        const std::string& a = Args[i];
        // After "--", and for "-" or any word not starting with "-", the word is a positional
        // argument in the order of Args.
        if (onlyFiles || a == "-" || !a.starts_with("-")) {
            r.Files.push_back(a);
            continue;
        }
        if (a == "--") {
            onlyFiles = true;
            continue;
        }
        std::string name = a, value;
        bool inlineValue = false;
        // Only long options take an inline value as "--name=value"; a short option written with
        // "=" stays unknown.
        if (a.starts_with("--")) {
            const std::size_t eq = a.find('=');
            if (eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                inlineValue = true;
            }
        }
        const TOptionDef* option = nullptr;
        for (const TOptionDef& o : options)
            if (name == o.Long || (*o.Short && name == o.Short))
                option = &o;
        if (!option)
            Fail("Fehler: Unbekannte Option " + Quote(name) + " für " + Quote(r.Command) + "." +
                     Suggest(name, optionNames),
                r.Command);
        // A flag refuses "--flag=value", sets its field and never takes the next word.
        if (!*option->Value) {
            if (inlineValue)
                Fail("Fehler: Die Option " + Quote(name) + " nimmt keinen Wert.", r.Command);
            SetOption(r, option->Id, "");
            continue;
        }
        if (!inlineValue) {
            // The value is the next word unless there is none or it looks like an option; "-"
            // still counts as a value, so "--prices -" reads the prices from standard input.
            if (i + 1 >= Args.size() || (Args[i + 1].starts_with("-") && Args[i + 1] != "-"))
                Fail("Fehler: Hinter " + Quote(name) + " fehlt " + ValueWord(*option) + " (" + option->Value + ").", r.Command);
            value = Args[++i];
        }
        // An empty value, from "--xsd=" or an empty next word, is refused the same way as a
        // missing one.
        if (value.empty())
            Fail("Fehler: Hinter " + Quote(name) + " fehlt " + ValueWord(*option) + " (" + option->Value + ").", r.Command);
        SetOption(r, option->Id, value);
    }
    // With --help the argument count is not checked, so "brisolt bid --help" works without files.
    if (r.Help)
        return r;
    // The files must match Args exactly; the message names the first missing one, e.g. "bid
    // Rohbau.P83" lacks AUS.
    if (r.Files.size() < cmd->Args.size())
        Fail("Fehler: " + Quote(r.Command) + " braucht " + ArgList(*cmd) + "; es fehlt " + cmd->Args[r.Files.size()] + ".",
            r.Command);
    if (r.Files.size() > cmd->Args.size())
        Fail("Fehler: Zu viele Angaben für " + Quote(r.Command) + ": " + Quote(r.Files[cmd->Args.size()]) +
                 " (erwartet: " + ArgList(*cmd) + ").",
            r.Command);
    int stdinUses = 0;
    // Only input positions count: diff and fill read their first two arguments, all others only
    // the first, so an output "-" (standard output) is not counted.
    const std::size_t inputs = r.Command == "diff" ? 2 : r.Command == "fill" ? 2 : 1;
    for (std::size_t i = 0; i < inputs; ++i)
        stdinUses += r.Files[i] == "-" ? 1 : 0;
    // Inputs given by options count too; an option not given is empty and never equals "-".
    for (const std::string* in : {&r.Prices, &r.Bidder, &r.Gegen})
        stdinUses += *in == "-" ? 1 : 0;
    // Standard input can be read only once, so two inputs named "-" are refused.
    if (stdinUses > 1)
        Fail("Fehler: Nur eine Eingabe kann \"-\" (die Standardeingabe) sein.", r.Command);
    return r;
}

std::string HelpText(const std::string& Command)
{
    // An unknown or empty Command gives the tool help rather than an error.
    const TCommandSpec* cmd = FindCommand(Command);
    if (!cmd) {
        std::string s = "brisolt \u2013 GAEB-Dateien lesen, prüfen, umwandeln, bepreisen und drucken\n\n"
                        "Aufruf: brisolt BEFEHL [OPTIONEN] DATEI …\n\nBefehle:\n";
        for (const TCommandSpec& c : Commands()) {
            std::string line = std::string("  ") + c.Name;
            // Pads names to column 12; two spaces plus the longest names in the table, seven
            // letters, leave room.
            line.append(12 - line.size(), ' ');
            s += line + c.Summary + "\n";
        }
        s += "\nOptionen:\n" + OptionLine(kHelpOption) + OptionLine({opHelp, "--version", "-V", "", "Zeigt die Version"});
        s += "\n\"brisolt BEFEHL --help\" zeigt Angaben, Optionen und ein Beispiel eines Befehls.\n"
             "\"-\" als Eingabe liest die Standardeingabe, als Ausgabe schreibt es auf die Standardausgabe.\n"
             "Eine vorhandene Datei wird nur mit --force ersetzt, die Eingabe nie.\n"
             "Rückgabewert: 0 erledigt, 1 eine Datei war nicht zu lesen oder zu schreiben (bei \"pruefen\":\n"
             "oder die Prüfung fand Fehler), 2 falscher Aufruf.\n"
             "\nBeispiel, ein Angebot ohne den Editor:\n"
             "  brisolt prices Rohbau.P83 Preise.csv\n"
             "  (Preise in der Tabellenkalkulation eintragen, als CSV speichern)\n"
             "  brisolt bid Rohbau.P83 Angebot.P84 --prices Preise.csv --bidder Bieter.ini\n"
             "Preise nimmt --prices auch aus einer Excel-Arbeitsmappe, einer früheren Fassung des LV\n"
             "oder einem ausgefüllten PDF-Formular (\"brisolt bid --help\").\n";
        return s;
    }
    std::string usage = std::string("Aufruf: brisolt ") + cmd->Name;
    for (const char* a : cmd->Args)
        usage += std::string(" ") + a;
    for (const TOptionDef& o : cmd->Options)
        usage += std::string(" [") + (*o.Short ? o.Short : o.Long) + (*o.Value ? std::string(" ") + o.Value : "") + "]";
    std::string s = usage + "\n\n" + cmd->Summary + ".\n" + cmd->Text + "\nAngaben:\n";
    for (std::size_t i = 0; i < cmd->Args.size(); ++i) {
        std::string line = std::string("  ") + cmd->Args[i];
        // Same column-22 padding as OptionLine, so argument and option help texts line up.
        line.append(line.size() < 22 ? 22 - line.size() : 1, ' ');
        s += line + cmd->ArgHelp[i] + "\n";
    }
    s += "\nOptionen:\n";
    for (const TOptionDef& o : cmd->Options)
        s += OptionLine(o);
    s += OptionLine(kHelpOption);
    // Extra rule sections depend on the command: price sources for bid and fill, CSV rules also
    // for prices, the INI format only for bid.
    if (Command == "bid" || Command == "fill")
        s += std::string("\n") + kSourceRules;
    if (Command == "bid" || Command == "prices" || Command == "fill")
        s += std::string("\n") + kCsvRules;
    if (Command == "bid")
        s += std::string("\n") + kIniRules;
    s += std::string("\nBeispiel:\n  ") + cmd->Example + "\n";
    return s;
}

std::string VersionText()
{
    return "brisolt " + U16ToUtf8(ProgramVersion()) + "\n";
}
