#include "Commands.h"

#include "DocJson.h"
#include "DocStats.h"
#include "TreeText.h"
#include "model/Clock.h"
#include "model/NumberFormat.h"
#include "pdf/GaebPdf.h"
#include "read/GaebCodepage.h"
#include "read/GaebReader.h"
#include "write/BidderIni.h"
#include "write/GaebWriter.h"
#include "write/PriceCsv.h"

#include <filesystem>
#include <functional>
#include <iostream>

namespace {

// Runs Step and turns any error into the tool's message: Intro, a line break, the reason.
template <typename T>
T Guarded(const char* Intro, const std::function<T()>& Step)
{
    try {
        return Step();
    } catch (const TCliFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw TCliFailure(std::string(Intro) + "\n" + e.what());
    }
}

// Loads the file and tells on stderr what the reader could not keep.
std::unique_ptr<TGaebDoc> Load(const std::string& File)
{
    auto doc = Guarded<std::unique_ptr<TGaebDoc>>("Die Datei konnte nicht gelesen werden:", [&] { return LoadGaebFile(File); });
    for (const std::u16string& warning : doc->LoadWarnings)
        std::cerr << "Warnung: " << U16ToUtf8(warning) << "\n";
    return doc;
}

std::string Money(double V)
{
    return U16ToUtf8(FormatGrouped(V, 2));
}

} // namespace

void CmdTree(const std::string& File, bool Json)
{
    auto doc = Load(File);
    std::cout << (Json ? DumpJson(DocToJson(*doc)) : TreeText(*doc));
}

void CmdInfo(const std::string& File, bool Json)
{
    auto doc = Load(File);
    std::cout << (Json ? DumpJson(DocInfoJson(*doc)) : InfoText(*doc));
}

void CmdConvert(const std::string& In, const std::string& Out)
{
    auto doc = Load(In);
    Guarded<int>("Die Datei konnte nicht gespeichert werden:", [&] {
        SaveGaebFile(*doc, Out, wmSave, Now());
        return 0;
    });
}

void CmdBid(const std::string& In, const std::string& Out, const std::string& PricesCsv, const std::string& BidderIni)
{
    auto doc = Load(In);
    Guarded<int>("Die Datei konnte nicht gelesen werden:", [&] {
        if (!PricesCsv.empty())
            LoadPriceCsvFile(*doc, PricesCsv);
        if (!BidderIni.empty())
            ReadBidderIni(BidderIni, *doc);
        return 0;
    });
    // Without the company name the editor asks for it; here the bid is refused.
    Guarded<int>("Die Angebotsdatei wurde nicht geschrieben:", [&] {
        CheckBidderForBid(*doc);
        return 0;
    });
    const int unpriced = CountItems(*doc).PositionenOhneEP;
    if (unpriced > 0)
        std::cerr << unpriced << " Positionen haben noch keinen Einheitspreis.\n";
    Guarded<int>("Die Angebotsdatei konnte nicht geschrieben werden:", [&] {
        SaveGaebFile(*doc, Out, wmAngebot, Now());
        return 0;
    });
    std::cout << "Die Angebotsdatei wurde erstellt:\n"
              << Out << "\n\nAngebotssumme netto: " << Money(doc->Total()) << " \u20AC, brutto: " << Money(GrossTotal(*doc))
              << " \u20AC\n";
}

void CmdPrices(const std::string& In, const std::string& OutCsv)
{
    auto doc = Load(In);
    Guarded<int>("Die Datei konnte nicht gespeichert werden:", [&] {
        WritePriceCsvTemplate(*doc, OutCsv);
        return 0;
    });
}

void CmdPdf(const std::string& In, const std::string& Out, bool Form)
{
    auto doc = Load(In);
    const std::string source = std::filesystem::path(In).filename().string();
    Guarded<int>("Das PDF konnte nicht erstellt werden:", [&] {
        CreateLvPdf(*doc, Out, Utf8ToU16(source), Form, Now());
        return 0;
    });
}
