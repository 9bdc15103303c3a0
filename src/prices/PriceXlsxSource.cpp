/*
 * Reads the first worksheet of an Excel workbook, given as bytes in memory, into a TPriceTable. A
 * TZip serves the ZIP package to minizip through the Mem* callbacks and unpacks one part at a time
 * within size limits. ReadXlsxPrices follows the package relationships to the workbook, then the
 * workbook relationships to its first sheet and shared strings. It searches the first rows of the
 * sheet for a header naming the OZ and EP columns, and turns each later row into a price entry, a
 * bidder-entry offer or a fault. A damaged package raises EGaebError through Refuse, while a bad
 * cell becomes a fault in the table.
 */
#include "prices/PriceReaders.h"

#include "model/GaebError.h"
#include "read/GaebCodepage.h"
#include "read/P2Node.h"

#include <minizip/unzip.h>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

namespace {

// What a crafted workbook can make the reader unpack: one part at most, all
// parts together, and the number of parts in the archive. A sheet of 100 000
// priced rows takes some 15 MB.
constexpr std::uint64_t kMaxPartSize = 64u << 20;
// Counted against FTotal, the sum of all parts one TZip has unpacked so far.
constexpr std::uint64_t kMaxTotalSize = 160u << 20;
// Checked against the archive's entry count before any part is unpacked.
constexpr unsigned long kMaxParts = 10000;
// The header row is looked for among the first rows of the sheet.
constexpr int kHeaderSearchRows = 50;
// Excel's own limits of a sheet.
constexpr long kMaxRow = 1048576;
// Column XFD: X=24, F=6, D=4 gives (24*26+6)*26+4 = 16384, so CellRef accepts three letters up to
// XFD.
constexpr int kMaxCol = 16384;

const char* const kNotWorkbook = "Die Datei ist keine Excel-Arbeitsmappe (.xlsx): ";

// Marked noreturn so that it can end a branch of a function that must return a value.
[[noreturn]] void Refuse(const std::string& Why)
{
    throw EGaebError("Die Arbeitsmappe kann nicht gelesen werden: " + Why);
}

// --- the archive, read from memory ---

struct TMemoryFile {
    // Only a view: the caller's buffer must outlive the TZip that reads it.
    std::string_view Bytes;
    std::uint64_t Pos = 0;
};

// The file name and mode are ignored, and the returned stream is the TMemoryFile itself, so every
// later callback gets it as Stream. Opening rewinds to the start.
voidpf ZCALLBACK MemOpen(voidpf Opaque, const void*, int)
{
    static_cast<TMemoryFile*>(Opaque)->Pos = 0;
    return Opaque;
}

// Copies at most the bytes left after Pos, and returns 0 when Pos is at or past the end, which
// minizip takes as the end of the data.
uLong ZCALLBACK MemRead(voidpf, voidpf Stream, void* Buf, uLong Size)
{
    auto* f = static_cast<TMemoryFile*>(Stream);
    const std::uint64_t left = f->Pos < f->Bytes.size() ? f->Bytes.size() - f->Pos : 0;
    const uLong n = static_cast<uLong>(std::min<std::uint64_t>(Size, left));
    std::memcpy(Buf, f->Bytes.data() + f->Pos, n);
    f->Pos += n;
    return n;
}

// The package is only read, so a write reports 0 bytes written.
uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf Stream)
{
    return static_cast<TMemoryFile*>(Stream)->Pos;
}

// Offset is unsigned, so SEEK_END allows only offset 0. Because both base and Offset are at most
// the size, their sum cannot overflow. Example: with 100 bytes and Pos 80, a SEEK_CUR of 30 would
// reach 110 and returns -1. Seeking exactly to the end is allowed.
long ZCALLBACK MemSeek(voidpf, voidpf Stream, ZPOS64_T Offset, int Origin)
{
    auto* f = static_cast<TMemoryFile*>(Stream);
    std::uint64_t base = 0;
    if (Origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = f->Pos;
    else if (Origin == ZLIB_FILEFUNC_SEEK_END)
        base = f->Bytes.size();
    if (Offset > f->Bytes.size() || base + Offset > f->Bytes.size())
        return -1;
    f->Pos = base + Offset;
    return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf)
{
    return 0;
}

// No error state is kept; failures show through the return values of the other callbacks.
int ZCALLBACK MemError(voidpf, voidpf)
{
    return 0;
}

// One open archive over memory. Has and Read both move minizip's current file, so calls must not
// interleave. The object passes the address of its own FFile to minizip, which is why it can be
// neither copied nor assigned.
class TZip {
public:
    explicit TZip(std::string_view Bytes)
    {
        FFile.Bytes = Bytes;
        zlib_filefunc64_def io{};
        io.zopen64_file = MemOpen;
        io.zread_file = MemRead;
        io.zwrite_file = MemWrite;
        io.ztell64_file = MemTell;
        io.zseek64_file = MemSeek;
        io.zclose_file = MemClose;
        io.zerror_file = MemError;
        io.opaque = &FFile;
        // The name is empty because MemOpen ignores it.
        FZip = unzOpen2_64("", &io);
        if (!FZip)
            Refuse(std::string(kNotWorkbook) + "das ZIP-Archiv ist beschädigt oder unvollständig.");
        unz_global_info64 info{};
        if (unzGetGlobalInfo64(FZip, &info) != UNZ_OK || info.number_entry > kMaxParts) {
            // A constructor that throws runs no destructor.
            unzClose(FZip);
            FZip = nullptr;
            Refuse("das Archiv hat zu viele Teile (mehr als " + std::to_string(kMaxParts) + ").");
        }
    }
    ~TZip()
    {
        if (FZip)
            unzClose(FZip);
    }
    TZip(const TZip&) = delete;
    TZip& operator=(const TZip&) = delete;

    bool Has(const std::string& Name) { return unzLocateFile(FZip, Name.c_str(), 0) == UNZ_OK; }

    // The part's bytes; a missing part is an empty optional.
    std::optional<std::string> Read(const std::string& Name)
    {
        if (unzLocateFile(FZip, Name.c_str(), 0) != UNZ_OK)
            return std::nullopt;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(FZip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            Refuse("das ZIP-Archiv ist beschädigt (" + Name + ").");
        // Bit 0 of the ZIP general purpose flag marks an encrypted entry.
        if (info.flag & 1u)
            Refuse("die Arbeitsmappe ist verschlüsselt. Bitte ohne Kennwort speichern und erneut einlesen.");
        // The stated size is checked before anything is unpacked. Example: after 150 MB of earlier
        // parts, a part stated as 20 MB gives 170 MB, which is over the 160 MB limit and is
        // refused.
        if (info.uncompressed_size > kMaxPartSize || FTotal + info.uncompressed_size > kMaxTotalSize)
            Refuse("der Teil " + Name + " ist entpackt zu groß (mehr als " + std::to_string(kMaxPartSize >> 20) + " MB).");
        if (unzOpenCurrentFile(FZip) != UNZ_OK)
            Refuse("das ZIP-Archiv ist beschädigt (" + Name + ").");
        std::string out;
        // Each read unpacks at most 64 KiB, so the size check below stops at most one buffer past
        // a limit.
        char buf[65536];
        for (;;) {
            const int n = unzReadCurrentFile(FZip, buf, sizeof buf);
            if (n < 0) {
                unzCloseCurrentFile(FZip);
                Refuse("das ZIP-Archiv ist beschädigt (" + Name + ").");
            }
            if (n == 0)
                break;
            out.append(buf, static_cast<std::size_t>(n));
            // The stated size may lie; what is unpacked counts.
            if (out.size() > info.uncompressed_size || out.size() > kMaxPartSize) {
                unzCloseCurrentFile(FZip);
                Refuse("der Teil " + Name + " ist entpackt größer als angegeben (ein ZIP-Archiv mit gefälschten Größen).");
            }
        }
        // Closing a fully read part is where minizip reports a checksum mismatch.
        if (unzCloseCurrentFile(FZip) != UNZ_OK)
            Refuse("das ZIP-Archiv ist beschädigt (Prüfsumme von " + Name + ").");
        // The bytes actually unpacked count towards the total, not the stated size.
        FTotal += out.size();
        return out;
    }

private:
    TMemoryFile FFile;
    unzFile FZip = nullptr;
    std::uint64_t FTotal = 0;
};

// --- the workbook's parts ---

pugi::xml_document ParseXml(const std::string& Text, const std::string& Name)
{
    // load_buffer copies the text, so the document does not depend on Text. UTF-8 is forced
    // whatever the XML declaration says.
    pugi::xml_document doc;
    if (!doc.load_buffer(Text.data(), Text.size(), pugi::parse_default, pugi::encoding_utf8))
        Refuse("der Teil " + Name + " ist kein gültiges XML.");
    return doc;
}

// Elements are matched by their local name: workbooks use prefixes freely.
std::string_view LocalName(const pugi::xml_node& N)
{
    // For example, "x:sheetData" gives "sheetData".
    std::string_view n = N.name();
    const std::size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Returns a null node when none matches. pugixml gives a null node's children as null too, so
// nested Child calls are safe on a missing element.
pugi::xml_node Child(const pugi::xml_node& N, std::string_view Name)
{
    for (pugi::xml_node c = N.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c) == Name)
            return c;
    return {};
}

// Attributes are also matched by their local name. On a sheet element, "r:id" matches "id" but
// "sheetId" does not, which is how ReadXlsxPrices finds the relationship id. An empty view means
// the attribute is absent.
std::string_view Attr(const pugi::xml_node& N, std::string_view Name)
{
    for (pugi::xml_attribute a = N.first_attribute(); a; a = a.next_attribute()) {
        std::string_view n = a.name();
        const std::size_t colon = n.find(':');
        if ((colon == std::string_view::npos ? n : n.substr(colon + 1)) == Name)
            return a.value();
    }
    return {};
}

// A relationship target relative to the folder of the part that names it.
std::string ResolveTarget(const std::string& BaseFolder, std::string_view Target)
{
    // Example: base "xl/" with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
    // "/xl/workbook.xml" gives "xl/workbook.xml". A ".." at the top is dropped, so the result
    // never climbs above the archive root, and empty and "." segments are skipped.
    std::string path = Target.starts_with("/") ? std::string(Target.substr(1)) : BaseFolder + std::string(Target);
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string p = path.substr(pos, end - pos);
        if (p == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!p.empty() && p != ".") {
            parts.push_back(p);
        }
        pos = end + 1;
    }
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// "xl/workbook.xml" gives "xl/", and a name without a slash gives "".
std::string FolderOf(const std::string& Part)
{
    const std::size_t slash = Part.rfind('/');
    return slash == std::string::npos ? std::string() : Part.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
std::string RelsOf(const std::string& Part)
{
    return FolderOf(Part) + "_rels/" + Part.substr(FolderOf(Part).size()) + ".rels";
}

// The text of a string item: its <t> and the <t> of its runs, without phonetic hints.
void AppendItemText(const pugi::xml_node& N, std::string& Out)
{
    // Only t and r elements are used, so phonetic elements such as rPh contribute nothing.
    for (pugi::xml_node c = N.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const std::string_view n = LocalName(c);
        if (n == "t")
            Out += c.text().get();
        else if (n == "r")
            AppendItemText(c, Out);
    }
}

// "E7" to column 5 and row 7; false for anything else.
bool CellRef(std::string_view Ref, int& Col, long& Row)
{
    // Only up to three upper-case letters count as the column. A fourth letter or a lower-case
    // letter makes the row parse fail, so the result is false. "AB12" gives column 1*26+2 = 28 and
    // row 12. Col and Row may be written even when the result is false.
    std::size_t i = 0;
    Col = 0;
    while (i < Ref.size() && Ref[i] >= 'A' && Ref[i] <= 'Z' && i < 3)
        Col = Col * 26 + (Ref[i++] - 'A' + 1);
    if (i == 0 || Col > kMaxCol)
        return false;
    auto r = std::from_chars(Ref.data() + i, Ref.data() + Ref.size(), Row);
    return r.ec == std::errc() && r.ptr == Ref.data() + Ref.size() && Row >= 1 && Row <= kMaxRow;
}

// The inverse of CellRef. For 28: (27%26)=1 gives "B", then Col=27/26=1 gives "A", so the result
// is "AB".
std::string ColumnName(int Col)
{
    std::string s;
    while (Col > 0) {
        s.insert(s.begin(), static_cast<char>('A' + (Col - 1) % 26));
        Col = (Col - 1) / 26;
    }
    return s;
}

// When Number is set, Value holds the cell. Otherwise Text holds it, and an empty Text is a blank
// cell. A non-empty Fault means neither can be used.
struct TCell {
    bool Number = false;
    double Value = 0;
    std::u16string Text;
    std::string Fault; // a cell that has no value to read
};

// The shortest decimal form of a number cell, for an OZ a sheet stored as a number.
std::u16string NumberText(double V)
{
    // to_chars without a format writes the shortest form that reads back as the same double, with
    // '.' as separator. For example, 1.010 stored as a number gives "1.01". The output is ASCII,
    // so copying char by char into u16string is exact.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, V);
    return std::u16string(buf, r.ptr);
}

// Inline strings are read before the v check, because they have no v element. A cell without v and
// without a formula is a blank, not a fault.
TCell ReadCell(const pugi::xml_node& C, const std::vector<std::string>& Shared)
{
    TCell cell;
    const std::string_view type = Attr(C, "t");
    const pugi::xml_node v = Child(C, "v");
    const bool formula = static_cast<bool>(Child(C, "f"));
    if (type == "inlineStr") {
        std::string s;
        AppendItemText(Child(C, "is"), s);
        cell.Text = Utf8ToU16(s);
        return cell;
    }
    if (!v) {
        if (formula)
            cell.Fault = "Die Zelle enthält eine Formel ohne gespeichertes Ergebnis. Bitte die Arbeitsmappe in der "
                         "Tabellenkalkulation öffnen, neu berechnen und speichern.";
        return cell;
    }
    const std::string_view text = v.text().get();
    if (type == "s") {
        std::size_t index = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), index);
        if (r.ec != std::errc() || index >= Shared.size())
            cell.Fault = "Die Zelle verweist auf einen Text, den die Arbeitsmappe nicht enthält (beschädigt?).";
        else
            cell.Text = Utf8ToU16(Shared[index]);
    } else if (type == "str" || type == "d") {
        // Formula string results and date cells are taken as their stored text.
        cell.Text = Utf8ToU16(text);
    } else if (type == "e") {
        cell.Fault = "Die Zelle enthält den Fehlerwert " + std::string(text) + ".";
    } else if (type == "b") {
        cell.Text = text == "1" ? u"WAHR" : u"FALSCH";
    } else {
        // from_chars accepts no leading spaces, so they are stripped. Any trailing character makes
        // the number unreadable.
        std::string_view t = text;
        while (!t.empty() && t.front() == ' ')
            t.remove_prefix(1);
        auto r = std::from_chars(t.data(), t.data() + t.size(), cell.Value);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size())
            cell.Fault = "Die Zahl der Zelle ist nicht lesbar (beschädigt?).";
        else
            cell.Number = true;
    }
    return cell;
}

std::u16string CellString(const TCell& C)
{
    // Numbers come out in their shortest form and text is trimmed, so header names and OZ compare
    // without surrounding spaces.
    return C.Number ? NumberText(C.Value) : Trim(C.Text);
}

} // namespace

TPriceTable ReadXlsxPrices(std::string_view Bytes)
{
    // Structural problems raise EGaebError, while problems in single cells are collected in
    // table.Faults.
    if (Bytes.starts_with("\xD0\xCF\x11\xE0")) {
        // An OLE compound file: an encrypted workbook keeps its package in a
        // stream named EncryptedPackage; otherwise it is the old .xls format.
        const std::string_view name("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
        if (Bytes.find(name) != std::string_view::npos)
            Refuse("sie ist mit einem Kennwort verschlüsselt. Bitte ohne Kennwort als .xlsx speichern und erneut "
                   "einlesen.");
        Refuse("sie hat das alte Excel-Format (.xls). Bitte als Excel-Arbeitsmappe (.xlsx) speichern und erneut "
               "einlesen.");
    }
    // Reads from Bytes and must not outlive it.
    TZip zip(Bytes);

    // The workbook part, as the package's relationships name it.
    std::string workbook = "xl/workbook.xml";
    // Without package relationships the usual path is assumed. If several officeDocument
    // relationships exist, the last one wins.
    if (auto rels = zip.Read("_rels/.rels")) {
        pugi::xml_document d = ParseXml(*rels, "_rels/.rels");
        for (pugi::xml_node r = Child(d, "Relationships").first_child(); r; r = r.next_sibling())
            if (std::string_view(Attr(r, "Type")).ends_with("/officeDocument"))
                workbook = ResolveTarget("", Attr(r, "Target"));
    }
    const auto workbookXml = zip.Read(workbook);
    if (!workbookXml)
        throw EGaebError(std::string(kNotWorkbook) + "sie ist ein ZIP-Archiv ohne Arbeitsmappe (" + workbook + " fehlt).");
    pugi::xml_document wb = ParseXml(*workbookXml, workbook);
    // The first sheet in the workbook's order, which need not be the part named sheet1.xml.
    const pugi::xml_node firstSheet = Child(Child(Child(wb, "workbook"), "sheets"), "sheet");
    if (!firstSheet)
        Refuse("sie enthält kein Tabellenblatt.");
    // This is the r:id value that names the sheet's relationship (see Attr).
    const std::string sheetId(Attr(firstSheet, "id"));

    std::string sheetPart, sharedPart;
    if (auto rels = zip.Read(RelsOf(workbook))) {
        pugi::xml_document d = ParseXml(*rels, RelsOf(workbook));
        for (pugi::xml_node r = Child(d, "Relationships").first_child(); r; r = r.next_sibling()) {
            const std::string_view type = Attr(r, "Type");
            // Because of the else, the sheet's own relationship is never taken as the shared
            // strings.
            if (Attr(r, "Id") == sheetId)
                sheetPart = ResolveTarget(FolderOf(workbook), Attr(r, "Target"));
            else if (type.ends_with("/sharedStrings"))
                sharedPart = ResolveTarget(FolderOf(workbook), Attr(r, "Target"));
        }
    }
    if (sheetPart.empty())
        Refuse("das erste Tabellenblatt ist nicht zu finden (beschädigt?).");
    const auto sheetXml = zip.Read(sheetPart);
    if (!sheetXml)
        Refuse("das erste Tabellenblatt fehlt (" + sheetPart + ").");

    // Indexed by the position of each si element, as the "s" cells refer to them. The strings stay
    // in UTF-8 until a cell uses one.
    std::vector<std::string> shared;
    if (!sharedPart.empty()) {
        if (auto s = zip.Read(sharedPart)) {
            pugi::xml_document d = ParseXml(*s, sharedPart);
            for (pugi::xml_node si = Child(d, "sst").first_child(); si; si = si.next_sibling()) {
                if (si.type() != pugi::node_element || LocalName(si) != "si")
                    continue;
                std::string text;
                AppendItemText(si, text);
                shared.push_back(std::move(text));
            }
        }
    }

    pugi::xml_document sheet = ParseXml(*sheetXml, sheetPart);
    // A sheet without sheetData gives a null node. The loop then runs zero times and the
    // missing-header fault below is added.
    const pugi::xml_node data = Child(Child(sheet, "worksheet"), "sheetData");

    TPriceTable table;
    table.Kind = psXlsx;
    table.BlankClears = true;
    // Columns are 1-based and 0 means not found. colNr and colEntry are only ever set together.
    int colOZ = 0, colEP = 0, colNr = 0, colEntry = 0;
    std::map<int, std::u16string> header;
    long rowNo = 0;
    int rowsSeen = 0;
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || LocalName(row) != "row")
            continue;
        // Rows and cells without a reference follow the one before.
        long r = rowNo + 1;
        if (const std::string_view ref = Attr(row, "r"); !ref.empty()) {
            auto res = std::from_chars(ref.data(), ref.data() + ref.size(), r);
            if (res.ec != std::errc() || r < 1 || r > kMaxRow)
                Refuse("eine Zeilennummer ist ungültig (beschädigt?).");
        }
        rowNo = r;
        std::map<int, TCell> cells;
        int col = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || LocalName(c) != "c")
                continue;
            int cc = col + 1;
            long cr = r;
            if (const std::string_view ref = Attr(c, "r"); !ref.empty() && !CellRef(ref, cc, cr))
                Refuse("ein Zellbezug ist ungültig (beschädigt?).");
            col = cc;
            // Before the header is found every cell is kept, so the header can be searched. After
            // that only the columns in use are read.
            if (colOZ == 0 || cc == colOZ || cc == colEP || cc == colNr || cc == colEntry)
                cells[cc] = ReadCell(c, shared);
        }
        if (colOZ == 0) {
            // The 51st row without a header ends the search, and the fault below is added.
            if (++rowsSeen > kHeaderSearchRows)
                break;
            int oz = 0, ep = 0, nr = 0, entry = 0;
            // The map iterates in column order, so the leftmost matching cell takes each role, and
            // a single cell takes at most one role.
            for (const auto& [cc, cell] : cells) {
                const std::u16string t = CellString(cell);
                if (!oz && SameTextAscii(t, u"OZ"))
                    oz = cc;
                else if (!ep && SameTextAscii(t, u"EP"))
                    ep = cc;
                else if (!nr && SameTextAscii(t, EntryNrColumn))
                    nr = cc;
                else if (!entry && SameTextAscii(t, EntryColumn))
                    entry = cc;
            }
            // A row is a header only with both OZ and EP. The entry columns count only when both
            // of them are present as well.
            if (oz && ep) {
                colOZ = oz;
                colEP = ep;
                if (nr && entry) {
                    colNr = nr;
                    colEntry = entry;
                }
                header[oz] = u"OZ";
                header[ep] = u"EP";
            }
            // The header row itself yields no entry.
            continue;
        }
        // A missing cell becomes an empty TCell, which is read as a blank.
        const TCell oz = cells.contains(colOZ) ? cells[colOZ] : TCell();
        const TCell ep = cells.contains(colEP) ? cells[colEP] : TCell();
        // Places are written with column letters, for example "Zelle A12 (OZ)".
        const std::string where = "Zelle " + ColumnName(colOZ) + std::to_string(r) + " (OZ)";
        const std::string whereEP = "Zelle " + ColumnName(colEP) + std::to_string(r) + " (EP)";
        if (!oz.Fault.empty()) {
            // Order is the sheet's row number, so faults are reported in row order. A row whose OZ
            // cannot be read yields this fault and nothing else.
            table.Faults.push_back({static_cast<int>(r), where, oz.Fault});
            continue;
        }
        if (colNr != 0) {
            const TCell nr = cells.contains(colNr) ? cells[colNr] : TCell();
            const TCell value = cells.contains(colEntry) ? cells[colEntry] : TCell();
            const std::string whereNr = "Zelle " + ColumnName(colNr) + std::to_string(r) + " (Angabe-Nr)";
            const std::string whereValue = "Zelle " + ColumnName(colEntry) + std::to_string(r) + " (Angabe)";
            // A row gets at most one fault; a fault in the number cell is reported before a fault
            // in the value cell.
            if (!nr.Fault.empty() || !value.Fault.empty()) {
                table.Faults.push_back(
                    {static_cast<int>(r), nr.Fault.empty() ? whereValue : whereNr, nr.Fault.empty() ? value.Fault : nr.Fault});
                continue;
            }
            // When this returns true, the row has been taken as an entry offer and is not read as
            // a price as well. The last argument tells whether the EP cell holds anything.
            if (TakeEntryRow(table, {static_cast<int>(r), "Zeile " + std::to_string(r), CellString(oz), CellString(nr),
                                        CellString(value), where, whereNr, whereValue, whereEP,
                                        ep.Number || !Trim(ep.Text).empty()}))
                continue;
        }
        TPriceEntry e;
        e.Order = static_cast<int>(r);
        e.OZ = CellString(oz);
        e.OZWasNumber = oz.Number;
        e.OZWhere = where;
        e.RowName = "Zeile " + std::to_string(r);
        e.EPWhere = whereEP;
        // A stored number is kept as it is, while text is trimmed and left to the strict parser.
        if (ep.Number)
            e.EPNumber = ep.Value;
        else
            e.EPText = Trim(ep.Text);
        // A faulty EP in a row without OZ is dropped silently. With an OZ, the fault travels in
        // EPMissing to the check against the LV.
        if (!ep.Fault.empty()) {
            if (e.OZ.empty())
                continue;
            e.EPMissing = ep.Fault;
        }
        // Rows blank in both columns are skipped. A price without an OZ is kept, so that the check
        // can report it.
        if (e.OZ.empty() && !e.HasPrice())
            continue;
        table.Entries.push_back(std::move(e));
    }
    // Order 0 and an empty Where mark this as a fault of the source as a whole; Entries is empty
    // in this case.
    if (colOZ == 0)
        table.Faults.push_back({0, "", "Das erste Tabellenblatt hat keine Kopfzeile mit den Spalten OZ und EP (gesucht in "
                                       "den ersten " + std::to_string(kHeaderSearchRows) + " Zeilen)."});
    return table;
}
