#include "read/GaebReader.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tree of a document as lines: kind, OZ, short text, unit and quantity.
void Outline(const std::vector<std::unique_ptr<TGaebItem>>& Items, std::vector<std::string>& Out)
{
    for (const auto& i : Items) {
        Out.push_back(std::to_string(i->Kind) + " " + S8(i->OZ) + " " + S8(i->Kurztext) + " | " + S8(i->ME) + " " +
                      (i->HasMenge ? std::to_string(i->Menge) : std::string("-")));
        Outline(i->Children, Out);
    }
}

std::vector<std::string> Outline(const std::string& File)
{
    std::vector<std::string> out;
    Outline(LoadGaebFile(File)->Items, out);
    return out;
}

} // namespace

// The corpus holds the same LVs exported by one program as GAEB 2000 and as
// GAEB DA XML; both readers must give the same tree.
TEST(GaebTwins, BothFormatsOfOneLvGiveTheSameTree)
{
    const std::string dir = "gaeb-corpus/ddrews-de+gaeb-converter/TestData/";
    if (!SharedAvailable(dir))
        GTEST_SKIP() << "GAEB corpus not available";
    const std::pair<std::string, std::string> twins[] = {
        {"1561 - 02_ROHBAUARBEITEN.P83", "1561 - 02_ROHBAUARBEITEN.X83"},
        {"1561 - 03_ZIMMERERARBEITEN.P83", "1561 - 03_ZIMMERERARBEITEN.X83"},
        {"1561 - 07_FLACHDACHABDICHTUNGSARBEITEN.P83", "1561 - 07_FLACHDACHABDICHTUNGSARBEITEN.X83"},
        {"1561 - 08_GERÜSTBAUARBEITEN.P83", "1561 - 08_GERÜSTBAUARBEITEN.X83"},
        {"3726 260218 LV Photovoltaikanlage GAEB 2000.p83", "3726 260218 LV Photovoltaikanlage GAEB XML 3.3.x83"},
        {"LV_Los01.P83", "LV_Los01.X83"},
        {"LV_Los02.P83", "LV_Los02.X83"},
    };
    for (const auto& [p2000, xml] : twins) {
        SCOPED_TRACE(p2000);
        const std::vector<std::string> fromP2000 = Outline(SharedPath(dir + p2000));
        EXPECT_FALSE(fromP2000.empty());
        EXPECT_EQ(fromP2000, Outline(SharedPath(dir + xml)));
    }
}
