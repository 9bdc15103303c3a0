/*
 * Produces the synthetic LV. A seeded generator picks names, texts, quantities and units from
 * fixed lists, and GenerateLv walks four nested range levels, passing ranges, remarks and
 * positions to a TLvSink in reading order. MakeLangtext and AddPositions draw from the same TRng
 * as the driver, so the order of the draws fixes the output, and the same Seed repeats it exactly.
 * Every BeginRange is matched by an EndRange even after the target size is reached, because each
 * loop checks full only in its condition.
 */
#include "common/LvGenerator.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// A small generator of our own, so that a seed gives the same LV on every
// platform (the distributions of <random> are not specified exactly).
class TRng {
public:
    explicit TRng(unsigned Seed) : FState(0x9E3779B97F4A7C15ull ^ Seed) {}

    // The state moves on by a fixed step on each call and is then mixed, so the result depends
    // only on the seed and on how many draws came before it.
    std::uint32_t Next()
    {
        // splitmix64
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // Only the upper 32 bits of the mixed 64-bit value are returned.
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // Inclusive on both ends. For example, Between(4, 8) takes Next() % 5 and adds 4, which gives
    // 4 to 8. Hi must not be less than Lo.
    int Between(int Lo, int Hi) { return Lo + static_cast<int>(Next() % static_cast<std::uint32_t>(Hi - Lo + 1)); }
    // True for P of the 100 possible remainders. Percent(0) is never true and Percent(100) is
    // always true.
    bool Percent(int P) { return static_cast<int>(Next() % 100) < P; }
    // Any element of A, chosen by the remainder of one draw.
    template <typename T, std::size_t N>
    const T& Pick(const std::array<T, N>& A) { return A[Next() % N]; }

private:
    std::uint64_t FState;
};

// The word lists below are the only source of range labels, short texts, long texts and units.
constexpr std::array<std::string_view, 8> kTrades = {
    "Erdarbeiten", "Beton- und Stahlbetonarbeiten", "Mauerarbeiten", "Abdichtungsarbeiten",
    "Gerüstarbeiten", "Entwässerungskanalarbeiten", "Zimmer- und Holzbauarbeiten", "Dachdeckungsarbeiten",
};
constexpr std::array<std::string_view, 6> kLots = {
    "Bauabschnitt Nord", "Bauabschnitt Süd", "Tiefgarage", "Außenanlagen und Zufahrt", "Hauptgebäude", "Nebengebäude",
};
constexpr std::array<std::string_view, 8> kSections = {
    "Gründung", "Wände", "Decken", "Treppen", "Zulagen", "Kleinleistungen", "Außenanlagen", "Öffnungen",
};
constexpr std::array<std::string_view, 8> kTitles = {
    "Untergeschoss", "Erdgeschoss", "1. Obergeschoss", "2. Obergeschoss", "Dachgeschoss", "Treppenhaus",
    "Schächte und Durchbrüche", "Stundenlohnarbeiten",
};
constexpr std::array<std::string_view, 10> kElements = {
    "Stahlbetonwand", "Bodenplatte", "Streifenfundament", "Deckenplatte", "Mauerwerk KS",
    "Sturz", "Ringbalken", "Treppenlauf", "Schalung Sichtbeton", "Betonstahl",
};
constexpr std::array<std::string_view, 8> kVariants = {
    "C25/30", "d = 20 cm", "d = 24 cm", "Sichtbeton SB2", "wasserundurchlässig", "B500B", "XC4/XF1", "h bis 3,50 m",
};
constexpr std::array<std::string_view, 12> kSentences = {
    "Liefern und fachgerecht einbauen.",
    "Oberflächen sind eben und fluchtgerecht herzustellen.",
    "Die Ausführung erfolgt nach DIN 18331 und den Angaben des Tragwerksplaners.",
    "Bewehrung wird gesondert vergütet.",
    "Schalung nach Wahl des Auftragnehmers, Sichtflächen glatt und porenarm.",
    "Einschließlich aller Nebenarbeiten, Vorhalten und Räumen der Geräte.",
    "Abrechnung nach Aufmaß, Öffnungen über 2,5 m² werden abgezogen.",
    "Baustoffe mit Prüfzeugnis; Lieferscheine sind der Bauleitung unaufgefordert zu übergeben.",
    "Höhenlage gemäß Ausführungsplan, Maßtoleranzen nach DIN 18202, Tabelle 3.",
    "Güteüberwachung nach Überwachungsklasse 2, Nachweise vor Beginn der Arbeiten.",
    "Anschlüsse an bestehende Bauteile sind schlagregendicht auszubilden.",
    "Zwischenlagerung auf der Baustelle nur an den mit der Bauleitung abgestimmten Flächen.",
};
constexpr std::array<std::string_view, 6> kBoldTerms = {
    "Betonfestigkeitsklasse C30/37", "Expositionsklasse XC4", "Dicke 24 cm", "Feuerwiderstand REI 90",
    "Größtkorn 16 mm", "Konsistenz F3",
};
constexpr std::array<std::string_view, 6> kBullets = {
    "Schalung, Bewehrungsabstandhalter und Fugenbänder", "Oberfläche abziehen und glätten",
    "Nachbehandlung mindestens 5 Tage", "Aussparungen bis 0,1 m² ohne Abzug",
    "Einbauteile nach Angabe der Bauleitung", "Arbeitsfugen mit Fugenblech",
};
constexpr std::array<std::string_view, 7> kUnits = {"m", "m²", "m³", "St", "t", "psch", "h"};

// Makes 4 to 8 paragraphs of 1 to 3 sentences each. Sentences inside a paragraph are joined by a
// trailing blank, and the last one has none. A sentence is preceded by a bold term and ": " in 20%
// of cases and is italic in 10%.
std::vector<TSynthPara> MakeLangtext(TRng& Rng)
{
    std::vector<TSynthPara> paras;
    const int count = Rng.Between(4, 8);
    for (int p = 0; p < count; ++p) {
        TSynthPara para;
        const int sentences = Rng.Between(1, 3);
        for (int s = 0; s < sentences; ++s) {
            if (Rng.Percent(20)) {
                para.Runs.push_back({std::string(Rng.Pick(kBoldTerms)), true, false});
                para.Runs.push_back({": ", false, false});
            }
            const bool italic = Rng.Percent(10);
            para.Runs.push_back({std::string(Rng.Pick(kSentences)) + (s + 1 < sentences ? " " : ""), false, italic});
        }
        paras.push_back(std::move(para));
    }
    // In 25% of cases a bulleted list of 2 to 4 items follows. In 15% of cases a table row with
    // two cells follows, and that row has no runs.
    if (Rng.Percent(25)) {
        for (int b = Rng.Between(2, 4); b > 0; --b) {
            TSynthPara bullet;
            bullet.Bullet = true;
            bullet.Runs.push_back({std::string(Rng.Pick(kBullets)), false, false});
            paras.push_back(std::move(bullet));
        }
    }
    if (Rng.Percent(15)) {
        TSynthPara row;
        row.Cells = {std::string(Rng.Pick(kBoldTerms)), std::string(Rng.Pick(kVariants))};
        paras.push_back(std::move(row));
    }
    return paras;
}

// Position N of a title, followed now and then by its alternative (which
// takes the next number, so N moves on) or by a supplement with an index letter.
void AddPositions(TLvSink& Sink, TRng& Rng, const std::vector<int>& Title, int& N, int Positions, int& AltGroup)
{
    TSynthPosition pos;
    pos.OZParts = Title;
    pos.OZParts.push_back(N * 10);
    pos.Kurztext = std::string(Rng.Pick(kElements)) + ", " + std::string(Rng.Pick(kVariants));
    pos.Langtext = MakeLangtext(Rng);
    // Gives 0.001 to 2000.000 with three decimals. For example, a draw of 1500 gives 1.5.
    pos.Menge = Rng.Between(1, 2000000) / 1000.0;
    pos.ME = std::string(Rng.Pick(kUnits));
    pos.Bedarf = Rng.Percent(3);
    // Only a position that is not provisional can open an alternative group. AltGroup counts up
    // across the whole LV, so each group gets its own number.
    const bool alternativePair = !pos.Bedarf && Rng.Percent(3);
    if (alternativePair)
        pos.AltGroup = ++AltGroup;
    Sink.AddPosition(pos);
    // Raising N here also moves the caller's loop counter, so the alternative takes the next
    // position number and the title still ends at Positions. At the last number no alternative is
    // written, and the branch below may add a supplement instead.
    if (alternativePair && N < Positions) {
        // The alternative to the base position just written.
        ++N;
        pos.OZParts.back() = N * 10;
        pos.AltSerial = 1;
        pos.Kurztext += " (Alternative)";
        Sink.AddPosition(pos);
    } else if (Rng.Percent(2)) {
        // A supplement with the same number and an index letter.
        pos.Index = 'A';
        // The supplement keeps the OZ parts of the position just written and leaves its group.
        pos.AltGroup = 0;
        pos.Kurztext = "Zulage zu " + pos.Kurztext;
        Sink.AddPosition(pos);
    }
}

} // namespace

// Output can pass TargetBytes by up to one AddPositions call, because the size is checked only
// after each call. Remarks and the closing calls add to it as well.
void GenerateLv(TLvSink& Sink, std::size_t TargetBytes, unsigned Seed)
{
    TRng rng(Seed);
    TSynthLvInfo info;
    char seedText[16];
    // If to_chars fails, the name has no number after "SYN-".
    auto [seedEnd, ec] = std::to_chars(seedText, seedText + sizeof seedText, Seed);
    info.PrjName = "SYN-" + std::string(seedText, ec == std::errc() ? seedEnd : seedText);
    info.PrjBez = "Synthetisches Leistungsverzeichnis für Lasttests";
    info.LVBez = "Rohbauarbeiten Gebäude A–D";
    info.Datum = "01.03.2027";
    // The widths of the four range levels and the position, which the sinks use to format the OZ.
    info.Lens = {2, 2, 2, 2, 4};
    Sink.BeginLv(info);

    // Lot, trade, section and title: the four range levels of a large tender.
    bool full = false;
    int altGroup = 0;
    // The lot counter stops at 99 even if the target has not been reached.
    for (int lot = 1; lot <= 99 && !full; ++lot) {
        Sink.BeginRange({{lot}, "Los " + std::to_string(lot) + ", " + std::string(rng.Pick(kLots))});
        const int trades = rng.Between(2, 4);
        for (int trade = 1; trade <= trades && !full; ++trade) {
            Sink.BeginRange({{lot, trade}, std::string(rng.Pick(kTrades))});
            const int sections = rng.Between(2, 5);
            for (int section = 1; section <= sections && !full; ++section) {
                Sink.BeginRange({{lot, trade, section}, std::string(rng.Pick(kSections))});
                const int titles = rng.Between(2, 4);
                for (int title = 1; title <= titles && !full; ++title) {
                    Sink.BeginRange({{lot, trade, section, title}, std::string(rng.Pick(kTitles))});
                    if (rng.Percent(20))
                        Sink.AddRemark({"Hinweis zu den folgenden Positionen", MakeLangtext(rng)});
                    const int positions = rng.Between(5, 30);
                    for (int n = 1; n <= positions && !full; ++n) {
                        AddPositions(Sink, rng, {lot, trade, section, title}, n, positions, altGroup);
                        // Checked after every position. The loop conditions then close each open
                        // range in turn.
                        full = Sink.Size() >= TargetBytes;
                    }
                    Sink.EndRange();
                }
                Sink.EndRange();
            }
            Sink.EndRange();
        }
        Sink.EndRange();
    }
    Sink.EndLv();
}
