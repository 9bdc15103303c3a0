// The bidder's entries in the report: printed in the text, and in the bid
// form one text field for each entry still open.

#include "pdf/GaebPdf.h"

#include "read/GaebReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ReportEntries, BidFormHasAFieldForEachOpenEntry)
{
    auto doc = LoadGaebFile(FixturePath("xml/TextComplements.X83"));
    const std::string dir = MakeTempDir();
    CreateLvPdf(*doc, dir + "/form.pdf", u"TextComplements.X83", true, 19, {2026, 3, 5, 9, 0, 0});
    const std::string form = ReadTextFile(dir + "/form.pdf");
    for (const char* name : {"Angabe_01_0010_1", "Angabe_01_0010_2", "Angabe_01_0020_1"})
        EXPECT_NE(form.find(std::string("/T (") + name + ")"), std::string::npos) << name;
    const std::string text = InflatedPdfStreams(form);
    // The captions beside the fields, the entries in the text.
    EXPECT_NE(text.find("(Typ:) Tj"), std::string::npos);
    EXPECT_NE(text.find("(Zarge Falzbreite '799' mm.) Tj"), std::string::npos) << text;

    // Filled entries need no field, and the others keep their names (their
    // numbers count every entry of the text); a print without form has none.
    doc->Items[0]->Children[0]->SetComplementValue({3, 1}, u"Muster X-100");
    CreateLvPdf(*doc, dir + "/filled.pdf", u"TextComplements.X83", true, 19, {2026, 3, 5, 9, 0, 0});
    const std::string filled = ReadTextFile(dir + "/filled.pdf");
    EXPECT_EQ(filled.find("/T (Angabe_01_0010_1)"), std::string::npos);
    EXPECT_NE(filled.find("/T (Angabe_01_0010_2)"), std::string::npos);
    CreateLvPdf(*doc, dir + "/plain.pdf", u"TextComplements.X83", false, 19, {2026, 3, 5, 9, 0, 0});
    EXPECT_EQ(ReadTextFile(dir + "/plain.pdf").find("/T (Angabe_"), std::string::npos);
}
