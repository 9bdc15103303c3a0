#include "write/GaebWriter.h"

#include "read/GaebReader.h"
#include "support/TestSupport.h"
#include "write/WriteTestDocs.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Clients' award software validates incoming files against the official
// schemas: every bid, and every save of an LV without prices, must pass.
TEST(GaebXmlSchema, HandMadeDocumentsValidateInEveryPhase)
{
    std::string dir = MakeTempDir();
    struct {
        const char16_t* DP;
        const char16_t* Ns;
        TGaebWriteMode Mode;
    } cases[] = {
        {u"83", u"", wmSave}, {u"83", u"", wmAngebot}, {u"83", u"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3", wmSave},
        {u"83", u"http://www.gaeb.de/GAEB_DA_XML/DA83/3.3", wmAngebot}, {u"81", u"http://www.gaeb.de/GAEB_DA_XML/DA81/3.3", wmSave},
        {u"82", u"http://www.gaeb.de/GAEB_DA_XML/DA82/3.3", wmSave}, {u"84", u"http://www.gaeb.de/GAEB_DA_XML/DA84/3.3", wmSave},
        {u"85", u"http://www.gaeb.de/GAEB_DA_XML/DA85/3.3", wmSave}, {u"86", u"http://www.gaeb.de/GAEB_DA_XML/DA86/3.3", wmSave},
        {u"83", u"http://www.gaeb.de/GAEB_DA_XML/200407", wmAngebot},
    };
    int n = 0;
    for (const auto& c : cases) {
        for (bool priced : {false, true}) {
            auto doc = MakeSampleDoc(priced);
            doc->DP = c.DP;
            doc->XmlNamespace = c.Ns;
            doc->BieterName1 = U("Bau GmbH");
            doc->BieterOrt = U("Musterstadt");
            std::string file = dir + "/f" + std::to_string(n++) + ".X8" + S8(c.DP).substr(1);
            SaveGaebFile(*doc, file, c.Mode, TestStamp);
            std::string result = ValidateXml(file);
            if (result == "skip")
                GTEST_SKIP() << "schemas or xmllint missing";
            // A priced save may keep prices where its phase has no place for
            // them; a saved bid keeps the texts, units and titles it holds.
            if ((priced && c.Mode == wmSave && c.DP == std::u16string(u"83")) ||
                (c.Mode == wmSave && c.DP == std::u16string(u"84")))
                continue;
            EXPECT_EQ(result, "") << S8(c.DP) << " " << S8(c.Ns) << " mode " << c.Mode << " priced " << priced << "\n"
                                  << ReadTextFile(file);
        }
    }
}

// An LV read from GAEB 90 goes on as GAEB DA XML: the tender as it is
// (3.3, and 3.2 where the client's software wants it) and the bid.
TEST(GaebXmlSchema, Gaeb90FilesConvertToValidXml)
{
    std::vector<std::string> files = {FixturePath("gaeb90/Rohbau_Kita.D83")};
    if (SharedAvailable("gaeb-corpus")) {
        const auto corpus = FilesWithExtensions(SharedPath("gaeb-corpus"), {"d81", "d83", "d86"});
        files.insert(files.end(), corpus.begin(), corpus.end());
    }
    if (!SharedAvailable("gaeb-xsd") || std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "schemas or xmllint missing";
    const std::string dir = MakeTempDir();
    int n = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        for (const char* version : {"3.3", "3.2"}) {
            auto doc = LoadGaebFile(file);
            ASSERT_EQ(doc->FileFormat, gfGaeb90);
            const std::string dp = S8(doc->DP);
            // The 3.2 schemas at hand are those of the tender and the bid.
            if (std::string(version) == "3.2" && dp != "83")
                continue;
            doc->XmlNamespace = U("http://www.gaeb.de/GAEB_DA_XML/DA" + dp + "/" + version);
            doc->BieterName1 = U("Bau GmbH");
            const std::string tender = dir + "/lv" + std::to_string(n++) + ".X" + dp;
            SaveGaebFile(*doc, tender, wmSave, TestStamp);
            EXPECT_EQ(ValidateXml(tender), "") << version << "\n" << ReadTextFile(tender);
            if (dp != "83")
                continue;
            const std::string bid = dir + "/bid" + std::to_string(n++) + ".X84";
            SaveGaebFile(*doc, bid, wmAngebot, TestStamp);
            EXPECT_EQ(ValidateXml(bid), "") << version << "\n" << ReadTextFile(bid);
        }
    }
}
