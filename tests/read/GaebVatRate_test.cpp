/*
 * Checks that VatRateOfSource reports the VAT rate a loaded file names for its LV. In GAEB 2000
 * that is the [USt] key of LVInfo; in DA XML it is the VAT element of Totals. Each case builds a
 * small file text with one of the two helpers, writes it to a temporary folder, loads it through
 * LoadGaebFile and compares the found flag and the rate. A document that was never read from a
 * file names no rate.
 */
#include "read/GaebVatRate.h"

#include "model/FileSystem.h"
#include "read/GaebReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Keys are whole LVInfo lines, or empty. They go into a GAEB 2000 file with a single position, so
// the cases differ only in the rate line.
std::string P2000WithLvInfo(const std::string& Keys)
{
    return "#begin[GAEB]\n #begin[Vergabe]\n  [DP]84[end]\n  #begin[LV]\n   #begin[LVInfo]\n    [Name]LV 1[end]\n" + Keys +
           "   #end[LVInfo]\n   #begin[Position]\n    [OZ]0010[end]\n    [Menge]1[end]\n    [EP]5[end]\n"
           "   #end[Position]\n  #end[LV]\n #end[Vergabe]\n#end[GAEB]\n";
}

// Puts the given Totals markup into BoQInfo of a DA XML file with an empty BoQBody; an empty
// string gives a file without totals.
std::string XmlWithTotals(const std::string& Totals)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA84/3.3\">"
           "<GAEBInfo><Version>3.3</Version></GAEBInfo><Award><DP>84</DP><BoQ><BoQInfo><Name>LV 1</Name>" +
           Totals + "</BoQInfo><BoQBody/></BoQ></Award></GAEB>\n";
}

TEST(VatRateOfSource, TheRateTheFileNamesForItsLv)
{
    struct TCase {
        const char* Name;
        const char* Ext;
        std::string Text;
        bool Found;
        double Rate;
    };
    const std::vector<TCase> cases = {
        {"GAEB 2000, decimal comma", "P84", P2000WithLvInfo("    [USt]7,5[end]\n"), true, 7.5},
        {"GAEB 2000, as this program writes it", "P84", P2000WithLvInfo("    [USt]19,00[end]\n"), true, 19},
        {"GAEB 2000, no rate", "P84", P2000WithLvInfo(""), false, 0},
        {"GAEB 2000, not a number", "P84", P2000WithLvInfo("    [USt]neunzehn[end]\n"), false, 0},
        {"GAEB 2000, an amount rather than a rate", "P84", P2000WithLvInfo("    [USt]190,00[end]\n"), false, 0},
        {"XML", "X84", XmlWithTotals("<Totals><Total>10.00</Total><VAT>7.00</VAT></Totals>"), true, 7},
        {"XML, rate 0", "X84", XmlWithTotals("<Totals><Total>10.00</Total><VAT>0</VAT></Totals>"), true, 0},
        {"XML, no rate", "X84", XmlWithTotals("<Totals><Total>10.00</Total></Totals>"), false, 0},
        {"XML, no totals", "X84", XmlWithTotals(""), false, 0},
    };
    const std::string dir = MakeTempDir();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cases of one format share this file name, so each WriteWholeFile overwrites the file of
        // the case before it.
        const std::string file = dir + "/lv." + c.Ext;
        WriteWholeFile(file, c.Text);
        auto doc = LoadGaebFile(file);
        // Seeded with -1, so the check below also shows that a failed lookup leaves rate as it
        // was.
        double rate = -1;
        EXPECT_EQ(VatRateOfSource(*doc, rate), c.Found);
        EXPECT_DOUBLE_EQ(rate, c.Found ? c.Rate : -1);
        EXPECT_DOUBLE_EQ(doc->UStSatz, 19) << "the document keeps its own rate";
    }
    std::filesystem::remove_all(dir);
}

TEST(VatRateOfSource, ADocumentMadeInMemoryNamesNone)
{
    TGaebDoc doc;
    double rate = -1;
    EXPECT_FALSE(VatRateOfSource(doc, rate));
    EXPECT_DOUBLE_EQ(rate, -1);
}

} // namespace
