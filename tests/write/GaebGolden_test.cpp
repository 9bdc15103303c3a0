/*
 * Saves the sample document, priced and unpriced, as saved files and bids under P83, P84, X83 and
 * X84 names, with a fixed bidder and stamp. Each file is compared byte for byte with its golden
 * fixture.
 */
#include "write/GaebWriter.h"

#include "support/TestSupport.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

// Written files compared byte for byte with files checked by hand against
// the formats. BRISOLT_UPDATE_GOLDEN=1 rewrites them (review the diff!).
TEST(GaebGolden, SampleDocumentInBothFormatsAndModes)
{
    struct {
        const char* Name;
        bool Priced;
        TGaebWriteMode Mode;
    } cases[] = {
        {"sample_save.P83", true, wmSave}, {"sample_bid.P84", true, wmAngebot}, {"sample_save.X83", true, wmSave},
        {"sample_bid.X84", true, wmAngebot}, {"sample_unpriced.P83", false, wmSave},
        {"sample_unpriced.X83", false, wmSave},
    };
    const bool update = std::getenv("BRISOLT_UPDATE_GOLDEN") != nullptr;
    std::string dir = MakeTempDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto doc = MakeSampleDoc(c.Priced);
        doc->BieterName1 = U("Müller & Söhne Bau GmbH");
        doc->BieterStrasse = U("Hauptstraße 1");
        doc->BieterPLZ = u"12345";
        doc->BieterOrt = U("Musterstadt");
        std::string file = dir + "/" + c.Name;
        SaveGaebFile(*doc, file, c.Mode, TestStamp);
        std::string golden = FixturePath(std::string("golden/") + c.Name);
        // The golden file is overwritten before the comparison, so an update run compares each
        // file with itself.
        if (update)
            std::ofstream(golden, std::ios::binary) << ReadTextFile(file);
        EXPECT_EQ(ReadTextFile(file), ReadTextFile(golden));
    }
}
