/*
 * Checks a GAEB document against what its target format, its exchange phase and the content rules
 * require, and collects findings. TChecker walks the item tree once, checking each range and
 * position for digits, characters and the file's OZ mask, and gathers state that checks after the
 * walk report on: the deepest range level beyond the mask and the pricing of each alternative
 * group. CheckGaebFile loads a file, adds the schema check for GAEB DA XML and runs the document
 * check. CheckBidExport checks a document as a bid in the chosen format, writes the bid to a
 * scratch file, reads it back and compares what was read with the tender or the document itself.
 * CheckBidderEntries warns about bidder entries in long texts that are still open.
 */
#include "check/GaebCheck.h"

#include "check/BidCompare.h"
#include "check/XsdCheck.h"
#include "model/BidderEntries.h"
#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "model/NumberFormat.h"
#include "model/OzIndex.h"
#include "read/GaebCodepage.h"
#include "read/GaebReader.h"
#include "read/GaebXmlDom.h"
#include "read/P2Node.h"
#include "write/GaebWriter.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

// Digits GAEB holds: quantities 11 with 3 decimals, unit prices 13 with 3,
// totals 13 with 2 (the decimal types of the DA XML schemas; the writers of
// both formats write these decimals).
constexpr int kMengeIntDigits = 8;
// Digits before the point are the total digits less the decimals: quantities 11 − 3 = 8, unit
// prices 13 − 3 = 10, totals 13 − 2 = 11.
constexpr int kMengeDecimals = 3;
constexpr int kEPIntDigits = 10;
constexpr int kEPDecimals = 3;
constexpr int kTotalIntDigits = 11;
// A unit is at most 4 characters in both formats; address lines of GAEB DA
// XML at most 40, the postcode 20; a GAEB 2000 short text at most 70.
constexpr std::size_t kMaxME = 4;
constexpr std::size_t kMaxAddressLine = 40;
constexpr std::size_t kMaxPostcode = 20;
constexpr std::size_t kMaxP2000Kurztext = 70;
// An OZ part of GAEB DA XML: 1 to 14 of letters, digits and "_".
constexpr std::size_t kMaxRNoPart = 14;
// Amounts compared after rounding to cents: a difference of a cent or more.
constexpr double kCent = 0.005;

// One check run: the constructor fixes target format and phase once, Run calls the checks in a
// fixed order, and the members below carry what the walk gathers; it keeps references, so the
// document, the options and the list must outlive it.
class TChecker {
public:
    TChecker(const TGaebDoc& ADoc, const TCheckOptions& AOptions, TFindings& AOut)
        : Doc(ADoc), Options(AOptions), Out(AOut)
    {
        // Without a given target the file's own format is checked.
        Target = Options.Target != gfUnknown ? Options.Target : Doc.FileFormat;
        // AsBid forces phase 84, otherwise the file's DP decides; Bid then holds for phase 84
        // either way.
        Phase = Options.AsBid ? std::u16string(u"84") : Trim(Doc.DP);
        Bid = Phase == u"84";
        Priced = Doc.HasPrices();
    }

    void Run()
    {
        for (const std::u16string& w : Doc.LoadWarnings)
            Add(TSeverity::Warnung, TCheckArea::Lesen, {}, w);
        CheckPhase();
        CheckBidder();
        for (const TDuplicateOZ& d : DuplicateOZs(Doc))
            Add(TSeverity::Fehler, TCheckArea::Inhalt, d.OZ,
                u"Die OZ kommt " + IntText(d.Count) + u"-mal vor; der Auftraggeber kann die Preise nicht sicher zuordnen.");
        // The walk must come before ReportTooDeep and CheckAlternatives, which only report what it
        // noted.
        Walk(Doc.Items, 0);
        ReportTooDeep();
        CheckAlternatives();
        // An empty OZ makes the finding concern the whole LV.
        CheckGivenTotal(u"", GivenDocTotal(), Doc.Total(), u"Die Gesamtsumme des LV");
        CheckBidderEntries(Doc, Out);
        if (Options.Tender)
            CompareWithTender(Doc, *Options.Tender, Out);
    }

private:
    const TGaebDoc& Doc;
    const TCheckOptions& Options;
    TFindings& Out;
    TGaebFileFormat Target = gfUnknown;
    std::u16string Phase;
    bool Bid = false;
    bool Priced = false; // any position of the LV carries a price
    // Alternative groups: whether a base position, an alternative, is priced.
    struct TGroup {
        std::u16string BaseOZ; // the first unpriced base position
        bool BasePriced = false;
        bool AltPriced = false;
        bool HasBase = false;
    };
    // FGroupOrder keeps the groups in the order first met, so warnings follow the LV rather than
    // the map's sorted order.
    std::map<std::u16string, TGroup> FGroups;
    std::vector<std::u16string> FGroupOrder;
    std::size_t FDeepest = 0; // range levels of the deepest item beyond the mask
    std::u16string FDeepOZ;   // the first such item

    void Add(TSeverity S, TCheckArea A, std::u16string OZ, std::u16string Text)
    {
        // The line is always 0: the checker works on the model, not on file lines.
        Out.push_back({S, A, Trim(OZ), 0, std::move(Text)});
    }

    static std::u16string Quoted(std::u16string_view S) { return u"\u201E" + std::u16string(S) + u"\u201C"; }

    void CheckPhase()
    {
        // Without a phase only this warning is given; the phase checks below are skipped.
        if (Phase.empty()) {
            Add(TSeverity::Warnung, TCheckArea::Phase, {}, u"Die Datei nennt keine Austauschphase (DP).");
            return;
        }
        if (Bid && !Priced)
            Add(TSeverity::Fehler, TCheckArea::Phase, {}, u"Das Angebot (DA 84) enthält keinen einzigen Preis.");
        if (Phase == u"83" && Priced)
            Add(TSeverity::Fehler, TCheckArea::Phase, {},
                u"Eine Angebotsaufforderung (DA 83) enthält Preise; sie gehören erst in das Angebot (DA 84).");
        if (Phase == u"83" && !TrimView(Doc.BieterName1).empty())
            Add(TSeverity::Warnung, TCheckArea::Phase, {},
                u"Eine Angebotsaufforderung (DA 83) nennt einen Bieter; er gehört erst in das Angebot (DA 84).");
    }

    void CheckBidder()
    {
        if (Bid && TrimView(Doc.BieterName1).empty())
            Add(TSeverity::Fehler, TCheckArea::Phase, {}, u"Das Angebot (DA 84) nennt keinen Bieter (Firmenname fehlt).");
        // The postcode is held to 20 characters and every other line to 40, only for GAEB DA XML,
        // while characters are checked for every target.
        const std::pair<const std::u16string*, const char16_t*> fields[] = {{&Doc.BieterName1, u"Firmenname"},
            {&Doc.BieterName2, u"zweite Namenszeile"}, {&Doc.BieterStrasse, u"Straße"}, {&Doc.BieterPLZ, u"Postleitzahl"},
            {&Doc.BieterOrt, u"Ort"}};
        for (const auto& [value, name] : fields) {
            const std::size_t limit = value == &Doc.BieterPLZ ? kMaxPostcode : kMaxAddressLine;
            if (Target == gfXml && value->size() > limit)
                Add(TSeverity::Fehler, TCheckArea::Format, {},
                    u"Bieter, " + std::u16string(name) + u": " + IntText(static_cast<long long>(value->size())) +
                        u" Zeichen, GAEB DA XML erlaubt höchstens " + IntText(static_cast<long long>(limit)) + u".");
            CheckChars(*value, {}, u"Bieter, " + std::u16string(name));
        }
    }

    // Characters the target format cannot carry in a plain value.
    void CheckChars(std::u16string_view Value, const std::u16string& OZ, const std::u16string& What)
    {
        std::u16string lost;
        for (std::size_t i = 0; i < Value.size(); ++i) {
            const char16_t c = Value[i];
            bool bad = false;
            if (Target == gfP2000)
                bad = c != u'?' && CharToCp1252(c) == '?';
            else if (Target == gfXml)
                bad = (c < 0x20 && c != 9 && c != 10 && c != 13) || c == 0xFFFE || c == 0xFFFF;
            if (!bad)
                continue;
            // A high surrogate with its partner is quoted as one character and both units are
            // skipped; control characters cannot be shown and are named by code, such as "U+0007".
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Value.size()) {
                lost += Quoted(Value.substr(i, 2)) + u" ";
                ++i;
            } else if (c < 0x20) {
                lost += u"U+" + HexCode(c) + u" ";
            } else {
                lost += Quoted(Value.substr(i, 1)) + u" ";
            }
        }
        if (lost.empty())
            return;
        // Drops the blank after the last listed character.
        lost.pop_back();
        Add(TSeverity::Warnung, TCheckArea::Format, OZ,
            What + u": " + lost +
                (Target == gfP2000 ? u" kann eine GAEB-2000-Datei nicht darstellen (wird als \u201E?\u201C geschrieben)."
                                   : u" kann eine XML-Datei nicht enthalten (wird ausgelassen)."));
    }

    static std::u16string HexCode(char16_t C)
    {
        // Four hex digits, highest first: 0x1B gives "001B".
        static const char16_t* digits = u"0123456789ABCDEF";
        std::u16string s;
        for (int shift = 12; shift >= 0; shift -= 4)
            s += digits[(C >> shift) & 0xF];
        return s;
    }

    // Depth counts the range levels above the items; hints are passed over, and positions are
    // checked without walking anything below them.
    void Walk(const std::vector<std::unique_ptr<TGaebItem>>& Items, int Depth)
    {
        for (const auto& item : Items) {
            switch (item->Kind) {
            case gkBereich:
                CheckOZMask(*item, Depth);
                CheckChars(item->OZ, item->OZ, u"OZ");
                CheckGivenTotal(item->OZ, GivenRangeTotal(*item), item->Total(), u"Die Summe des Bereichs");
                Walk(item->Children, Depth + 1);
                break;
            case gkPosition: CheckPosition(*item, Depth); break;
            case gkHinweis: break;
            }
        }
    }

    void CheckPosition(const TGaebItem& P, int Depth)
    {
        const std::u16string& oz = P.OZ;
        CheckOZMask(P, Depth);
        CheckChars(oz, oz, u"OZ");
        CheckChars(P.ME, oz, u"Einheit");
        if (!Bid) {
            CheckChars(P.Kurztext, oz, u"Kurztext");
            if (Target == gfP2000 && P.Kurztext.size() > kMaxP2000Kurztext)
                Add(TSeverity::Hinweis, TCheckArea::Format, oz,
                    u"Der Kurztext hat " + IntText(static_cast<long long>(P.Kurztext.size())) +
                        u" Zeichen; GAEB 2000 sieht höchstens 70 vor.");
        }
        // The unit is measured trimmed, so blanks around it do not count toward the 4 characters.
        if (TrimView(P.ME).size() > kMaxME)
            Add(TSeverity::Fehler, TCheckArea::Format, oz,
                u"Die Einheit " + Quoted(TrimView(P.ME)) + u" ist länger als 4 Zeichen.");
        if (P.HasMenge)
            CheckNumber(oz, P.Menge, kMengeIntDigits, kMengeDecimals, u"Die Menge");
        if (P.HasEP)
            CheckNumber(oz, P.EP, kEPIntDigits, kEPDecimals, u"Der Einheitspreis");
        double total = 0;
        // A total is checked for digits only for positions that count in a total.
        if (P.PosTotal(total) && !P.Excluded)
            CheckNumber(oz, total, kTotalIntDigits, 2, u"Der Gesamtbetrag");

        // A missing price is a warning only where prices are expected: in a bid, when any position
        // is priced, or when this one has a total.
        if (!P.HasEP && !P.Excluded && (Bid || Priced || P.HasGP))
            Add(TSeverity::Warnung, TCheckArea::Inhalt, oz, u"Die Position hat keinen Einheitspreis.");
        if (P.HasEP && P.EP == 0)
            Add(TSeverity::Warnung, TCheckArea::Inhalt, oz, u"Der Einheitspreis ist 0.");
        else if (P.HasEP && P.EP < 0)
            Add(TSeverity::Warnung, TCheckArea::Inhalt, oz,
                u"Der Einheitspreis ist negativ (" + FormatGrouped(P.EP, PriceDecimalsOf(P.EP)) + u").");
        if (P.HasGP && P.HasEP && P.HasMenge) {
            // The recomputed total is compared with the file's within kCent, so small rounding
            // differences give no warning.
            const double computed = RoundPosTotal(P.EP * P.Menge);
            // A warning only: files of other programs may reduce a total by a
            // discount or markup that this model does not hold.
            if (std::fabs(computed - P.GP) >= kCent)
                Add(TSeverity::Warnung, TCheckArea::Inhalt, oz,
                    u"Der Gesamtbetrag der Datei (" + FormatGrouped(P.GP, 2) + u") weicht von Menge \u00D7 Einheitspreis ab (" +
                        FormatGrouped(computed, 2) + u").");
        }
        // Positions that count in no total (provisional without total,
        // alternatives) carry no total price of their own.
        if (P.Excluded && P.HasGP && P.GP != 0)
            Add(TSeverity::Warnung, TCheckArea::Inhalt, oz,
                u"Die Position zählt nicht zur Summe, die Datei gibt ihr aber einen Gesamtbetrag (" + FormatGrouped(P.GP, 2) + u").");
        // A recognised provisional mark is a note; a raw mark the model could not recognise is a
        // warning.
        if (!P.Bedarf.empty())
            Add(TSeverity::Hinweis, TCheckArea::Inhalt, oz,
                P.Bedarf + (P.Excluded ? u": zählt nicht zur Angebotssumme." : u": zählt zur Angebotssumme."));
        else if (!TrimView(P.BedarfRaw).empty())
            Add(TSeverity::Warnung, TCheckArea::Inhalt, oz,
                u"Unbekanntes Bedarfskennzeichen " + Quoted(TrimView(P.BedarfRaw)) +
                    u"; die Position zählt wie eine gewöhnliche Position zur Summe.");
        NoteAlternative(P);
    }

    static int PriceDecimalsOf(double V)
    {
        // Three decimals only where the price has a fraction of a cent: 12.345 gives 1234.5 cents,
        // so 3; 12.34 gives 2, the 1e-7 absorbing binary error in the product.
        const double cents = V * 100;
        return std::fabs(cents - std::round(cents)) > 1e-7 ? 3 : 2;
    }

    // Digits before the decimal point and decimals beyond what GAEB holds.
    void CheckNumber(const std::u16string& OZ, double V, int IntDigits, int Decimals, const std::u16string& What)
    {
        const TDecimalText t = RoundDecimal(V, Decimals);
        // Leading zeros do not count: an integer part "00123" has 3 digits, one of only zeros has
        // 0.
        std::size_t digits = t.IntPart.find_first_not_of('0');
        digits = digits == std::string::npos ? 0 : t.IntPart.size() - digits;
        if (static_cast<int>(digits) > IntDigits) {
            Add(TSeverity::Fehler, TCheckArea::Format, OZ,
                What + u" hat " + IntText(static_cast<long long>(digits)) + u" Stellen vor dem Komma; GAEB erlaubt höchstens " +
                    IntText(IntDigits) + u".");
            // Too many integer digits ends the check; the decimals are then not looked at.
            return;
        }
        const double scale = std::pow(10.0, Decimals);
        const double scaled = V * scale;
        // The tolerance is 1e-6 in scaled units, or 1e-12 of the value for large ones; 1.2345 with
        // 3 decimals scales to 1234.5, off by 0.5, and is warned about.
        if (std::fabs(scaled - std::round(scaled)) > std::max(1e-6, std::fabs(scaled) * 1e-12))
            Add(TSeverity::Warnung, TCheckArea::Format, OZ,
                What + u" hat mehr als " + IntText(Decimals) + u" Nachkommastellen und wird gerundet geschrieben (" +
                    FormatShort(V, Decimals) + u").");
    }

    // The OZ parts against the mask: one width per range level, then the
    // position's width (an index letter after the number is allowed).
    void CheckOZMask(const TGaebItem& Item, int Depth)
    {
        const std::u16string& oz = Item.OZ;
        const std::vector<std::u16string_view> parts = SplitOZ(oz);
        // For GAEB DA XML only the first invalid part of an OZ is reported.
        if (Target == gfXml) {
            for (std::u16string_view p : parts)
                if (!ValidRNoPart(p)) {
                    Add(TSeverity::Fehler, TCheckArea::Format, oz,
                        u"Der OZ-Teil " + Quoted(p) +
                            u" ist in GAEB DA XML nicht erlaubt (1 bis 14 Buchstaben, Ziffern oder \u201E_\u201C).");
                    break;
                }
        }
        // The mask is checked only for documents as read and only when the file gives one; no
        // entries, or a single entry of 0, means none.
        if (!Options.AsRead || (Doc.Lens.size() < 2 && (Doc.Lens.empty() || Doc.Lens.back() == 0)))
            return; // no mask of the file to hold the OZ against
        // Lens holds the range widths followed by the position width: {2, 2, 4} has 2 range levels
        // of width 2 and position numbers of width 4.
        const std::size_t levels = Doc.Lens.size() - 1;
        if (Item.Kind == gkBereich) {
            // With 2 range levels a range at Depth 2 would be level 3, which is noted as Depth +
            // 1; its parts then go unchecked for width.
            if (static_cast<std::size_t>(Depth) >= levels) {
                NoteTooDeep(oz, static_cast<std::size_t>(Depth) + 1);
                return;
            }
            for (std::size_t i = 0; i < parts.size() && i < levels; ++i)
                CheckPartWidth(oz, parts[i], Doc.Lens[i], false);
            return;
        }
        if (parts.empty())
            return;
        // "01.02.03.0010" has 3 range parts; with 2 levels it is noted as reaching level 3, and
        // its remaining parts are still checked.
        if (parts.size() > levels + 1)
            NoteTooDeep(oz, parts.size() - 1);
        for (std::size_t i = 0; i + 1 < parts.size() && i < levels; ++i)
            CheckPartWidth(oz, parts[i], Doc.Lens[i], false);
        // The last part is the position number; a last width of 0 skips its check.
        if (Doc.Lens.back() > 0)
            CheckPartWidth(oz, parts.back(), Doc.Lens.back(), true);
    }

    // An LV deeper than its mask is told once, at its first item.
    void NoteTooDeep(const std::u16string& OZ, std::size_t Levels)
    {
        // Only a deeper level than seen so far counts; the OZ kept is that of the first item
        // beyond the mask, while the level reported is the deepest.
        if (Levels <= FDeepest)
            return;
        if (FDeepest == 0)
            FDeepOZ = OZ;
        FDeepest = Levels;
    }

    void ReportTooDeep()
    {
        if (FDeepest == 0)
            return;
        // One warning for the whole LV, at the first item beyond the mask.
        Add(TSeverity::Warnung, TCheckArea::Format, FDeepOZ,
            u"Die OZ-Maske der Datei hat " + IntText(static_cast<long long>(Doc.Lens.size() - 1)) +
                u" Bereichsstufen, das LV hat Bereiche bis zur Stufe " + IntText(static_cast<long long>(FDeepest)) +
                u"; ein anderes Programm kann die OZ anders zerlegen.");
    }

    static bool ValidRNoPart(std::u16string_view P)
    {
        // Letters are ASCII letters only.
        if (P.empty() || P.size() > kMaxRNoPart)
            return false;
        for (char16_t c : P)
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'))
                return false;
        return true;
    }

    void CheckPartWidth(const std::u16string& OZ, std::u16string_view Part, int Width, bool ItemPart)
    {
        std::u16string_view number = Part;
        // A position's number may carry one index letter behind it.
        if (ItemPart && number.size() > 1 && !(number.back() >= u'0' && number.back() <= u'9') &&
            AllDigits(number.substr(0, number.size() - 1)))
            number.remove_suffix(1);
        // Leading zeros do not count against the width: "0010" is measured as "10", "000" as "0";
        // parts with non-digits are measured whole.
        if (AllDigits(number)) {
            const std::size_t nz = number.find_first_not_of(u'0');
            number = nz == std::u16string_view::npos ? number.substr(number.size() - 1) : number.substr(nz);
        }
        if (static_cast<int>(number.size()) > Width)
            Add(TSeverity::Warnung, TCheckArea::Format, OZ,
                u"Der OZ-Teil " + Quoted(Part) + u" ist länger, als die OZ-Maske erlaubt (" + IntText(Width) + u" Stellen).");
    }

    void NoteAlternative(const TGaebItem& P)
    {
        const std::u16string group = Trim(P.AltGruppeNr);
        // Only positions with both a group number and a label take part.
        if (group.empty() || P.PosLabel.empty())
            return;
        auto [it, fresh] = FGroups.try_emplace(group);
        if (fresh)
            FGroupOrder.push_back(group);
        TGroup& g = it->second;
        // A label beginning "Grundposition" marks a base position; any other labelled position of
        // the group is an alternative; BaseOZ keeps the first unpriced base.
        if (P.PosLabel.starts_with(u"Grundposition")) {
            g.HasBase = true;
            if (P.HasEP)
                g.BasePriced = true;
            else if (g.BaseOZ.empty())
                g.BaseOZ = Trim(P.OZ);
        } else if (P.HasEP) {
            g.AltPriced = true;
        }
    }

    void CheckAlternatives()
    {
        for (const std::u16string& name : FGroupOrder) {
            // Every name in FGroupOrder was inserted into FGroups together with it, so the lookup
            // finds an existing group.
            const TGroup& g = FGroups[name];
            if (g.HasBase && !g.BasePriced && g.AltPriced)
                Add(TSeverity::Warnung, TCheckArea::Inhalt, g.BaseOZ,
                    u"Die Grundposition der Gruppe " + name +
                        u" hat keinen Einheitspreis, eine Wahlposition der Gruppe aber schon; bewertet wird die Grundposition.");
        }
    }

    // A total the file gives for a range or the LV against the sum of its parts.
    void CheckGivenTotal(const std::u16string& OZ, std::optional<double> Given, double Computed, const std::u16string& What)
    {
        if (!Given)
            return;
        if (std::fabs(*Given - Computed) >= kCent)
            Add(TSeverity::Warnung, TCheckArea::Inhalt, OZ,
                What + u" in der Datei (" + FormatGrouped(*Given, 2) + u") weicht von der Summe ihrer Positionen ab (" +
                    FormatGrouped(Computed, 2) + u").");
        // The given total is also checked for its digits and decimals, even when it matches the
        // sum.
        CheckNumber(OZ, *Given, kTotalIntDigits, 2, What);
    }

    std::optional<double> GivenRangeTotal(const TGaebItem& Range) const
    {
        if (!Options.AsRead)
            return std::nullopt;
        // An XML range gives its Totals element's Total, a GAEB 2000 range its Summe value; any
        // other range gives none.
        if (Range.XmlSource)
            return XmlTotal(FindChild(Range.XmlSource, "Totals"));
        if (Range.Source && Doc.FileFormat == gfP2000)
            return P2Number(Range.Source->Val("Summe"));
        return std::nullopt;
    }

    std::optional<double> GivenDocTotal() const
    {
        if (!Options.AsRead)
            return std::nullopt;
        if (Doc.XmlDoc) {
            pugi::xml_node_struct* info = FindChild(FindChild(FindChild(RootElement(*Doc.XmlDoc), "Award"), "BoQ"), "BoQInfo");
            return XmlTotal(FindChild(info, "Totals"));
        }
        if (Doc.SourceTree && Doc.FileFormat == gfP2000) {
            const TP2Node* info = Child(Child(Child(Child(Doc.SourceTree.get(), "GAEB"), "Vergabe"), "LV"), "LVInfo");
            if (info)
                return P2Number(info->Val("Summe"));
        }
        return std::nullopt;
    }

    static std::optional<double> XmlTotal(pugi::xml_node_struct* Totals)
    {
        if (!Totals)
            return std::nullopt;
        double v = 0;
        // Read with a decimal point; a value that does not parse counts as no given total and
        // gives no warning.
        if (ParseInvariantNumber(ChildText(Totals, "Total"), v))
            return v;
        return std::nullopt;
    }

    static std::optional<double> P2Number(const std::u16string& Text)
    {
        double v = 0;
        if (ParseGaebNumber(Text, v))
            return v;
        return std::nullopt;
    }
};

// A file of its own for the bid read back: created exclusively, removed again.
class TScratchFile {
public:
    // mkstemps creates the file exclusively under a unique name, replacing the XXXXXX and keeping
    // the given number of trailing characters, so the extension stays for the reader.
    explicit TScratchFile(const TBytes& Data, const char* Ext)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brisolt-pruefen-XXXXXX").string() + Ext;
        const int fd = ::mkstemps(pattern.data(), static_cast<int>(std::char_traits<char>::length(Ext)));
        if (fd < 0)
            throw EGaebError("Die Prüfdatei konnte nicht angelegt werden: " + SystemReason(errno));
        FPath = pattern;
        std::size_t done = 0;
        // write may write fewer bytes than asked, so the loop goes on until all are written; on
        // failure the file is closed and removed here, because a throwing constructor leaves no
        // object whose destructor would.
        while (done < Data.size()) {
            const ssize_t n = ::write(fd, Data.data() + done, Data.size() - done);
            if (n <= 0) {
                const int err = errno;
                ::close(fd);
                ::unlink(FPath.c_str());
                throw EGaebError("Die Prüfdatei konnte nicht geschrieben werden: " + SystemReason(err));
            }
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    // The file is removed when the object goes out of scope; copying is deleted so that only one
    // object removes it.
    ~TScratchFile() { ::unlink(FPath.c_str()); }
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

} // namespace

namespace {

// Ranges' texts are skipped but their children walked; every other item's long text is searched.
void CheckEntriesOf(const std::vector<std::unique_ptr<TGaebItem>>& Items, TFindings& Out)
{
    for (const auto& item : Items) {
        if (item->Kind != gkBereich) {
            // Walked paragraph by paragraph: the texts of a large LV are not all kept.
            item->Langtext.ForEachPara([&](const TRichPara& p) {
                std::u16string before;
                for (const TRun& r : p.Runs) {
                    if (r.Compl && r.Compl->Kind == ckBidder && r.Compl->IsOpen()) {
                        // The complement's own caption, else the trimmed text before it in the
                        // paragraph: "Fabrikat: " followed by an open entry gives "Die Angabe
                        // „Fabrikat:“ im Text ist noch offen."
                        std::u16string caption = r.Compl->Caption.empty() ? Trim(before) : ParasToPlain(r.Compl->Caption);
                        Out.push_back({TSeverity::Warnung, TCheckArea::Inhalt, item->OZ, 0,
                            caption.empty() ? std::u16string(u"Eine Angabe des Bieters im Text ist noch offen.")
                                            : u"Die Angabe \u201E" + caption + u"\u201C im Text ist noch offen."});
                    }
                    before += r.Text;
                }
            });
        }
        CheckEntriesOf(item->Children, Out);
    }
}

} // namespace

void CheckBidderEntries(const TGaebDoc& Doc, TFindings& Out)
{
    CheckEntriesOf(Doc.Items, Out);
}

TFindings CheckDocument(const TGaebDoc& Doc, const TCheckOptions& Options)
{
    TFindings out;
    TChecker(Doc, Options, out).Run();
    return out;
}

TFindings CheckGaebFile(const std::string& FileName, const TCheckOptions& Options)
{
    std::unique_ptr<TGaebDoc> doc = LoadGaebFile(FileName);
    TFindings out;
    // The schema check runs only for GAEB DA XML with an XSD directory; for other formats a
    // directory only brings a note.
    if (doc->FileFormat == gfXml && !Options.XsdDir.empty())
        out = CheckXmlSchema(ReadWholeFile(FileName), Options.XsdDir, doc.get());
    else if (!Options.XsdDir.empty())
        out.push_back({TSeverity::Hinweis, TCheckArea::Schema, {}, 0,
            u"Schemas gibt es nur für GAEB DA XML; diese Datei ist keine, die Schemaprüfung entfällt."});
    TCheckOptions options = Options;
    // A file of phase 84 is checked as a bid even without the option.
    options.AsBid = Options.AsBid || Trim(doc->DP) == u"84";
    TFindings rest = CheckDocument(*doc, options);
    // Schema findings come before the document's.
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

TFindings CheckBidExport(const TGaebDoc& Doc, bool Xml, const TCheckOptions& Options, const TDateTime& Stamp)
{
    TCheckOptions own = Options;
    own.AsBid = true;
    // AsRead off: the document about to be written has no mask or given totals to check; the
    // tender is cleared here because the read-back bid is compared with it below.
    own.AsRead = false;
    own.Target = Xml ? gfXml : gfP2000;
    own.Tender = nullptr;
    TFindings out = CheckDocument(Doc, own);
    // Only for GAEB 2000: bidder entries that such a bid cannot carry are an error.
    if (const std::u16string lost = Xml ? std::u16string() : EntriesLostInTextlessBid(CollectBidderEntries(Doc)); !lost.empty())
        out.push_back({TSeverity::Fehler, TCheckArea::Inhalt, {}, 0, lost});
    const char* ext = Xml ? ".X84" : ".P84";
    const TBytes bytes = GaebFileBytes(Doc, std::string("Angebot") + ext, wmAngebot, Stamp);
    // The scratch file stays until the function returns, long enough for the read back.
    TScratchFile file(bytes, ext);
    std::unique_ptr<TGaebDoc> bid = LoadGaebFile(file.Path());
    if (Xml && !Options.XsdDir.empty()) {
        TFindings schema = CheckXmlSchema(bytes, Options.XsdDir, bid.get());
        // Schema findings are put first, before those of the document check.
        out.insert(out.begin(), schema.begin(), schema.end());
    }
    for (const std::u16string& w : bid->LoadWarnings)
        out.push_back({TSeverity::Warnung, TCheckArea::Lesen, {}, 0, u"Das geschriebene Angebot: " + w});
    // The read-back bid is compared with the tender when given, else with Doc itself, so anything
    // writing lost or changed shows as a difference.
    CompareWithTender(*bid, Options.Tender ? *Options.Tender : Doc, out);
    return out;
}
