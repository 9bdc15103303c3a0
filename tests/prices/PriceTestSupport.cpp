/*
 * Builds the price inputs the price tests use and turns results into values they can compare.
 * TypePrices sets positions' EPs from a map. MakeWorkbook feeds its XML parts to MakeZip, which
 * writes a real archive to a fresh temp dir and reads it back. FilledForm renames numbered values
 * to EP_n and hands them to FilledFormFields, which lays out the report and sets the PDF form
 * fields. BidBytes renders a document as fixed bid bytes, and PriceRefusal turns the error
 * PlanPrices raises into text.
 */
#include "prices/PriceTestSupport.h"

#include "model/FileSystem.h"
#include "model/GaebError.h"
#include "pdf/GaebPdf.h"
#include "support/TestSupport.h"
#include "write/GaebWriter.h"
#include "write/WriteTestDocs.h"

#include "prices/PdfFormFill.h"

#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

const std::map<std::u16string, double>& TypedPrices()
{
    // Built once on first call and shared by every caller. It has eight entries, which is why
    // tests applying these prices expect Set to be 8.
    static const std::map<std::u16string, double> prices{
        {u"01.01.0010", 4.5}, {u"01.01.0020", 12.345}, {u"01.01.0020A", 1234.5}, {u"01.01.0030", 800},
        {u"01.01.0040", 18.2}, {u"02.01.0010", 95.1}, {u"02.01.0020", 99.99}, {u"02.01.0030", 1500}};
    return prices;
}

void TypePrices(TGaebDoc& Doc, const std::map<std::u16string, double>& Prices)
{
    // A lambda cannot name itself, so the generic lambda takes itself as a parameter to recurse.
    // It visits items depth-first, so positions at any nesting depth get their price.
    auto walk = [&](auto& self, std::vector<std::unique_ptr<TGaebItem>>& Items) -> void {
        for (auto& item : Items) {
            // Only positions take an EP. An OZ missing from Prices leaves that position unchanged,
            // so the map may cover just a subset.
            if (item->Kind == gkPosition)
                if (auto it = Prices.find(item->OZ); it != Prices.end())
                    item->SetEP(it->second);
            // Children are walked whatever the item's kind, since positions sit under ranges.
            self(self, item->Children);
        }
    };
    walk(walk, Doc.Items);
}

std::string BidBytes(const TGaebDoc& Doc)
{
    // The fixed name, phase and TestStamp make equal documents give equal bytes, so tests compare
    // bids with EXPECT_EQ.
    return GaebFileBytes(Doc, "Angebot.X84", wmAngebot, TestStamp);
}

std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& Parts, bool Stored)
{
    // Each call gets its own temp dir, so archives from different calls never share a path.
    const std::string path = MakeTempDir() + "/a.zip";
    zipFile z = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!z)
        throw std::runtime_error("zipOpen");
    for (const auto& [name, bytes] : Parts) {
        zip_fileinfo info{};
        // Stored selects method 0 at level 0, keeping bytes as they are. Otherwise parts are
        // deflated at the default level.
        zipOpenNewFileInZip(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Stored ? 0 : Z_DEFLATED,
            Stored ? 0 : Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(z, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(z);
    }
    // The archive is read back only after zipClose has finished writing it.
    zipClose(z, nullptr);
    return ReadWholeFile(path);
}

std::string MakeWorkbook(const std::string& Rows, const std::string& SharedStrings)
{
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The root relationship leads to xl/workbook.xml. The sheet is found through rId7 and a
    // non-default part name, and shared strings through an absolute target, so reading this
    // workbook goes through relationship ids rather than fixed part names.
    std::vector<std::pair<std::string, std::string>> parts{
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                        "relationships\"><Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" "
                        "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + ns + " xmlns:r=\"" + rel + "\"><sheets><sheet "
                            "name=\"Preise\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
            "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId7\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/blatt1.xml\"/>"
            "<Relationship Id=\"rId8\" Type=\"" + rel + "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>"
            "</Relationships>"},
        {"xl/worksheets/blatt1.xml", "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + Rows +
                                         "</sheetData></worksheet>"},
        {"xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst " + ns + ">" + SharedStrings + "</sst>"},
    };
    return MakeZip(parts);
}

std::string FilledForm(const TGaebDoc& Doc, const std::map<int, std::string>& Values)
{
    std::map<std::string, std::string> values;
    // A number n becomes the field name EP_n, so {3, "12,5"} sets EP_3 to "12,5".
    for (const auto& [n, text] : Values)
        values["EP_" + std::to_string(n)] = text;
    return FilledFormFields(Doc, values);
}

std::string FilledFormFields(const TGaebDoc& Doc, const std::map<std::string, std::string>& Values)
{
    TReport report(Doc, u"LV.X83", true, TestStamp);
    report.Layout();
    // Layout runs before the PDF is saved. The field values are then set on the saved bytes.
    return SetPdfFieldValues(report.Pdf->SaveToBytes(), Values);
}

std::string PriceRefusal(TGaebDoc& Doc, const TPriceTable& Table)
{
    // Only EGaebError becomes text; any other exception escapes and fails the calling test. An
    // empty result means PlanPrices took the table.
    try {
        PlanPrices(Doc, Table);
    } catch (const EGaebError& e) {
        return e.what();
    }
    return "";
}

std::string WriteTemp(const std::string& Dir, const std::string& Name, const std::string& Bytes)
{
    const std::string path = Dir + "/" + Name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Binary mode writes the bytes without newline translation.
    std::ofstream(path, std::ios::binary) << Bytes;
    return path;
}
