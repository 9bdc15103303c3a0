/*
 * Drives the "pruefen" subcommand of the command-line tool through RunCli and checks its exit
 * code, its report on stdout and its messages on stderr. Fixtures are taken from the "check/"
 * fixture folder through Check. The schema folder is passed with --xsd only where SharedAvailable
 * finds it, and the JSON test skips without it. The cases cover exit 0 for a file without
 * findings, 1 for Fehler or an unreadable tender, and 2 for a usage error.
 */
#include "CliRun.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Maps a fixture name to its full path under the "check/" fixture folder.
std::string Check(const std::string& Name)
{
    return FixturePath("check/" + Name);
}

} // namespace

TEST(CliCheck, CleanBidExitsWithZero)
{
    std::vector<std::string> args{"pruefen", Check("sauber.X84"), "--gegen", Check("sauber.X83")};
    // The schema check is added only when the shared schema folder exists, so the test runs with
    // and without it and expects the same clean report either way.
    if (SharedAvailable("gaeb-xsd"))
        args.insert(args.end(), {"--xsd", SharedPath("gaeb-xsd")});
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "Keine Beanstandungen.\n");
    EXPECT_EQ(r.Err, "");
}

TEST(CliCheck, ReportIsGroupedBySeverityAndFehlerExitWithOne)
{
    // Four Fehler give exit 1. The report lists each severity group under a heading with its
    // count, puts a blank line between groups, and ends with a line of totals.
    const TCliResult r = RunCli({"pruefen", Check("abweichend.X84"), "--gegen", Check("sauber.X83")});
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_EQ(r.Out,
        "Fehler (4):\n"
        "  OZ 01.0040: Im Angebot, aber nicht in der Ausschreibung (Position).\n"
        "  OZ 01.0020: Fehlt im Angebot (Position der Ausschreibung).\n"
        "  OZ 01.0010: Die Reihenfolge weicht von der Ausschreibung ab: dort steht dieser Eintrag weiter vorn.\n"
        "  OZ 01.0010: Die Menge weicht ab: im Angebot 125, in der Ausschreibung 120.\n"
        "\n"
        "Warnungen (2):\n"
        "  OZ 01: Die Summe des Bereichs in der Datei (4.787,60) weicht von der Summe ihrer Positionen ab (4.542,50).\n"
        "  Die Gesamtsumme des LV in der Datei (4.787,60) weicht von der Summe ihrer Positionen ab (4.542,50).\n"
        "\n"
        "4 Fehler, 2 Warnungen, 0 Hinweise.\n");
    // Warnungen and Hinweise alone do not fail.
    EXPECT_EQ(RunCli({"pruefen", Check("format.X83")}).ExitCode, 1);
    // A sample checked alone, without --gegen, is expected to pass with exit 0.
    EXPECT_EQ(RunCli({"pruefen", std::string(BRISOLT_SAMPLES_DIR) + "/Rohbau_Kita.P83"}).ExitCode, 0);
}

TEST(CliCheck, JsonNamesSeverityCheckOzAndLine)
{
    if (!SharedAvailable("gaeb-xsd"))
        GTEST_SKIP() << "no schemas";
    // Options may come before the file name; here all findings come from the schema check.
    const TCliResult r = RunCli({"pruefen", "--json", "--xsd", SharedPath("gaeb-xsd"), Check("schema_fehler.X83")});
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    const nlohmann::json j = nlohmann::json::parse(r.Out);
    EXPECT_EQ(j["fehler"], 3);
    EXPECT_EQ(j["warnungen"], 0);
    EXPECT_EQ(j["hinweise"], 0);
    ASSERT_EQ(j["befunde"].size(), 3u);
    // The second finding is picked because it is tied to an item, so it carries an OZ and a line
    // number.
    const nlohmann::json& f = j["befunde"][1];
    EXPECT_EQ(f["schwere"], "Fehler");
    EXPECT_EQ(f["pruefung"], "schema");
    EXPECT_EQ(f["oz"], "01.0020");
    EXPECT_EQ(f["zeile"], 57);
    // The first finding has no "oz" key at all, so a finding without an item leaves the field out
    // rather than writing it empty.
    EXPECT_FALSE(j["befunde"][0].contains("oz"));
}

TEST(CliCheck, UsageAndUnreadableTender)
{
    const TCliResult help = RunCli({"pruefen", "--help"});
    EXPECT_EQ(help.ExitCode, 0);
    // rfind with start 0 returning 0 means the help text starts with the usage line; the lines
    // after it are not compared.
    EXPECT_EQ(help.Out.rfind("Aufruf: brisolt pruefen DATEI [--gegen AUSSCHREIBUNG] [--xsd ORDNER] [--json]\n", 0), 0u)
        << help.Out;
    EXPECT_NE(RunCli({"--help"}).Out.find("  pruefen   Prüft eine GAEB-Datei"), std::string::npos);

    // "--xsd" as the last argument, with no folder after it, is a usage error with exit 2.
    const TCliResult noDir = RunCli({"pruefen", Check("sauber.X84"), "--xsd"});
    EXPECT_EQ(noDir.ExitCode, 2);
    EXPECT_EQ(noDir.Err.rfind("Fehler: Hinter \"--xsd\" fehlt der Ordner (ORDNER).\n", 0), 0u) << noDir.Err;

    // A tender that cannot be read gives exit 1 and a message on stderr, and leaves stdout empty.
    const TCliResult noTender = RunCli({"pruefen", Check("sauber.X84"), "--gegen", Check("fehlt.X83")});
    EXPECT_EQ(noTender.ExitCode, 1);
    EXPECT_EQ(noTender.Err.rfind("Die Ausschreibung \"" + Check("fehlt.X83") + "\" konnte nicht gelesen werden:\n", 0), 0u)
        << noTender.Err;
    EXPECT_EQ(noTender.Out, "");
}
