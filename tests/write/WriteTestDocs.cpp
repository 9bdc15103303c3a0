/*
 * Builds a hand-made GAEB tender tree for the writer tests and checks written XML against a
 * schema. Small helpers assemble rich text and positions. MakeSampleDoc fills the header, then the
 * top-level items and their nested ranges and positions, and sets prices only when Priced is true.
 * ValidateXml reads the phase and version from the file's namespace, picks the matching XSD from
 * the shared schema folder and runs xmllint on the file.
 */
#include "write/WriteTestDocs.h"

#include "model/Clock.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

TRichText Text(std::initializer_list<TRichPara> Paras)
{
    return TRichText(Paras);
}

TRichPara Para(std::initializer_list<TRun> Runs)
{
    TRichPara p;
    p.Runs = Runs;
    return p;
}

// Adds a position under Range and fills OZ, both short-text fields, the quantity (raising
// HasMenge) and the unit. Prices and flags are left for the caller to set.
TGaebItem* AddPosition(TGaebItem* Range, const char16_t* OZ, const char* Kurz, double Menge, const char16_t* ME)
{
    TGaebItem* p = Range->AddChild(gkPosition);
    p->OZ = OZ;
    p->Kurztext = p->KurztextOrig = U(Kurz);
    p->Menge = Menge;
    p->HasMenge = true;
    p->ME = ME;
    return p;
}

} // namespace

std::unique_ptr<TGaebDoc> MakeSampleDoc(bool Priced)
{
    auto doc = std::make_unique<TGaebDoc>();
    doc->DP = u"83";
    doc->PrjName = U("Neubau Kita");
    doc->PrjBez = U("Kindertagesstätte Süd & Nord");
    doc->LVName = u"LV 1";
    doc->LVBez = U("Rohbauarbeiten");
    doc->LVDatum = u"15.03.2024";
    doc->Waehrung = u"EUR";
    doc->VergNr = u"V-2024/17";
    doc->AGAdresse = {U("Stadt Musterstadt"), U("Bauamt"), U("Abteilung Hochbau"), U("Frau Schmidt"), U("Rathausplatz 1"),
        U("12345 Musterstadt")};
    // These widths match the OZ strings below; for example, "01.01.0010" splits into segments of
    // 2, 2 and 4 characters.
    doc->Lens = {2, 2, 4};
    // This text holds '<' and '>', and PrjBez above holds '&'. XML output must escape all three.
    doc->Vorbemerkungen = Text({Para({MakeRun(u"Allgemeines", {rsBold})}), Para({MakeRun(U("Die Preise gelten für <alle> Leistungen."), {})})});

    // emplace_back returns the stored unique_ptr, so dereferencing it gives the item that doc now
    // owns.
    auto& intro = *doc->Items.emplace_back(std::make_unique<TGaebItem>(gkHinweis));
    intro.Langtext = Text({Para({MakeRun(U("Alle Maße sind am Bau zu prüfen."), {})})});

    auto& r1 = *doc->Items.emplace_back(std::make_unique<TGaebItem>(gkBereich));
    r1.OZ = u"01";
    r1.Kurztext = r1.KurztextOrig = U("Erdarbeiten");
    TGaebItem* r11 = r1.AddChild(gkBereich);
    r11->OZ = u"01.01";
    r11->Kurztext = r11->KurztextOrig = U("Aushub");
    TGaebItem* hint = r11->AddChild(gkHinweis);
    hint->Kurztext = hint->KurztextOrig = U("Hinweis zum Boden");
    hint->Langtext = Text({Para({MakeRun(U("Bodenklasse 3–5 laut Gutachten."), {rsItalic})})});
    TGaebItem* p1 = AddPosition(r11, u"01.01.0010", "Oberboden abtragen", 120.5, u"m2");
    // The empty Para between the two runs of text gives the long text an empty paragraph.
    p1->Langtext = Text({Para({MakeRun(U("Oberboden abtragen, "), {}), MakeRun(u"seitlich lagern", {rsBold})}), Para({}),
        Para({MakeRun(U("Dicke ca. 30 cm; Maße ≥ 2 m"), {rsUnderline})})});
    TGaebItem* p2 = AddPosition(r11, u"01.01.0020", "Baugrube ausheben", 80, u"m3");
    // This OZ ends in a letter after the numeric part.
    TGaebItem* p3 = AddPosition(r11, u"01.01.0020A", "Baugrube ausheben, Zulage Fels", 10, u"m3");
    TGaebItem* p4 = AddPosition(r11, u"01.01.0030", "Wasserhaltung", 1, u"psch");
    p4->BedarfRaw = u"M";
    p4->Bedarf = u"Bedarfsposition mit GB";
    TGaebItem* p5 = AddPosition(r11, u"01.01.0040", "Bodenaustausch", 25, u"m3");
    p5->BedarfRaw = u"X";
    p5->Bedarf = u"Bedarfsposition ohne GB";
    p5->Excluded = true;

    auto& r2 = *doc->Items.emplace_back(std::make_unique<TGaebItem>(gkBereich));
    r2.OZ = u"02";
    r2.Kurztext = r2.KurztextOrig = U("Mauerarbeiten");
    TGaebItem* r21 = r2.AddChild(gkBereich);
    r21->OZ = u"02.01";
    r21->Kurztext = r21->KurztextOrig = U("Wände");
    TGaebItem* g1 = AddPosition(r21, u"02.01.0010", "Mauerwerk KS 24 cm", 50, u"m2");
    g1->AltGruppeNr = u"1";
    g1->AltLfdNr = u"0";
    g1->PosLabel = u"Grundposition (Gruppe 1)";
    TGaebItem* g2 = AddPosition(r21, u"02.01.0020", "Mauerwerk Ziegel 24 cm", 50, u"m2");
    g2->AltGruppeNr = u"1";
    g2->AltLfdNr = u"1";
    g2->PosLabel = u"Wahlposition (Gruppe 1)";
    g2->Excluded = true;
    // This position is built by hand, without AddPosition, so it has no quantity and HasMenge
    // stays unset. When priced, it gets a total (GP) rather than a unit price.
    TGaebItem* lump = r21->AddChild(gkPosition);
    lump->OZ = u"02.01.0030";
    lump->Kurztext = lump->KurztextOrig = U("Baustelleneinrichtung");
    lump->ME = u"psch";

    if (Priced) {
        lump->GP = 1500;
        lump->HasGP = true;
        // The comma operator sets each price and its Has flag in one statement. p2 gets three
        // decimal places.
        p1->EP = 4.5, p1->HasEP = true;
        p2->EP = 12.345, p2->HasEP = true;
        p3->EP = 30, p3->HasEP = true;
        p4->EP = 800, p4->HasEP = true;
        p5->EP = 18.2, p5->HasEP = true;
        g1->EP = 95.1, g1->HasEP = true;
        g2->EP = 99.99, g2->HasEP = true;
    }
    return doc;
}

std::string ValidateXml(const std::string& File)
{
    // Returns "skip" if the schema corpus is missing or the shell cannot find xmllint.
    if (!SharedAvailable("gaeb-xsd") || std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return "skip";
    std::string text = ReadTextFile(File);
    std::smatch m;
    // The two groups capture the phase and the version. For example, ".../DA83/3.2" gives phase
    // "83" and version "3.2".
    static const std::regex nsPattern("xmlns=\"http://www\\.gaeb\\.de/GAEB_DA_XML/DA(\\d\\d)/(\\d\\.\\d)\"");
    if (!std::regex_search(text, m, nsPattern))
        return "no GAEB DA XML namespace";
    std::string phase = m[1], version = m[2];
    std::string dir = SharedPath("gaeb-xsd/" + version);
    std::string xsd;
    std::error_code ec;
    // If dir does not exist, ec is set and the loop does not run, so xsd stays empty and the
    // function skips. If several files match, the last one iterated wins.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().filename().string().starts_with("GAEB_DA_XML_" + phase + "_"))
            xsd = e.path().string();
    if (xsd.empty())
        return "skip";
    // The report goes to a folder of its own: File may lie in the read-only
    // shared corpus, and another test program may check the same file at once.
    const std::string outDir = MakeTempDir();
    const std::string out = outDir + "/xmllint.txt";
    // The paths are put in single quotes so that the shell reads each one as a single word.
    std::string cmd = "xmllint --noout --schema '" + xsd + "' '" + File + "' >'" + out + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::string msg = ReadTextFile(out);
    std::filesystem::remove_all(outDir, ec);
    // xmllint's exit status decides the result. An empty string means the file is valid; otherwise
    // the captured report is returned.
    return rc == 0 ? std::string() : msg;
}
