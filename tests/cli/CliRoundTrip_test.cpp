#include "DocJson.h"
#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"
#include "write/GaebWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Values a save decides itself: the writing program and the schema version it
// writes, the date of the LV (today where the source has none in the form the
// format needs), the exchange phase's name, and the OZ breakdown, which the
// writer completes where the source's does not cover every range level (the
// OZ of every item is compared as shown).
void Mask(TJson& Doc)
{
    for (const char* key : {"ProgSystem", "SourceFormat", "LVDatum", "DPName", "Lens"})
        Doc.erase(key);
}

bool IsEmpty(const TJson& J)
{
    return J.is_null() || (J.is_string() && J.get<std::string>().empty()) || (J.is_array() && J.empty());
}

// Every value of Before is in After. What the source left empty may be filled
// (a required element written with its default, a total price computed from
// quantity and unit price); nothing else may change or go.
void CollectLost(const TJson& Before, const TJson& After, const std::string& Path, std::vector<std::string>& Lost)
{
    if (IsEmpty(Before))
        return;
    if (Before.is_object()) {
        for (auto it = Before.begin(); it != Before.end(); ++it) {
            if (!After.is_object() || !After.contains(it.key()))
                Lost.push_back(Path + "/" + it.key() + " fehlt");
            else
                CollectLost(it.value(), After[it.key()], Path + "/" + it.key(), Lost);
        }
    } else if (Before.is_array()) {
        if (!After.is_array() || After.size() != Before.size()) {
            Lost.push_back(Path + ": " + std::to_string(Before.size()) + " Einträge, danach " +
                           std::to_string(After.is_array() ? After.size() : 0));
            return;
        }
        for (std::size_t i = 0; i < Before.size(); ++i)
            CollectLost(Before[i], After[i], Path + "/" + std::to_string(i), Lost);
    } else if (Before != After) {
        Lost.push_back(Path + ": " + Before.dump() + " -> " + After.dump());
    }
}

} // namespace

// Every file of the corpus, saved in its own format and read again, gives the
// same document: the tree as "brisolt tree --json" shows it. GAEB 90 is only
// read; it has no format of its own to be saved in.
TEST(CliRoundTrip, EveryCorpusFileKeepsEveryValueInItsOwnFormat)
{
    if (!SharedAvailable("gaeb-corpus"))
        GTEST_SKIP() << "GAEB corpus not available";
    const std::string dir = MakeTempDir();
    const std::vector<std::string> files = FilesWithExtensions(SharedPath("gaeb-corpus"),
        {"p81", "p82", "p83", "p84", "p85", "p86", "d81", "d83", "d86", "x80", "x81", "x82", "x83", "x84", "x85", "x86",
            "x87", "xml"});
    int compared = 0;
    for (const std::string& file : files) {
        std::unique_ptr<TGaebDoc> doc;
        try {
            doc = LoadGaebFile(file);
        } catch (const EGaebError&) {
            continue; // GAEB 90 and other refused files
        }
        SCOPED_TRACE(file);
        const std::string phase = doc->DP.size() == 2 ? S8(doc->DP) : "83";
        if (doc->FileFormat == gfGaeb90)
            continue;
        const std::string out = dir + "/f" + std::to_string(compared++) + (doc->FileFormat == gfXml ? ".X" : ".P") + phase;
        SaveGaebFile(*doc, out, wmSave, TDateTime{2026, 3, 7, 9, 5, 4});
        TJson before = DocToJson(*doc);
        TJson after = DocToJson(*LoadGaebFile(out));
        Mask(before);
        Mask(after);
        std::vector<std::string> lost;
        CollectLost(before, after, "", lost);
        EXPECT_TRUE(lost.empty()) << lost.size() << " Werte verloren, zuerst " << lost.front();
    }
    EXPECT_GT(compared, 40);
    std::filesystem::remove_all(dir);
}
