// The file layout of TPdfDocument: objects in a fixed numbering, the
// cross-reference table and the trailer, assembled in one memory buffer.

#include "pdf/PdfWriter.h"

#include "model/FileSystem.h"
#include "pdf/PdfSyntax.h"

#include <cstdio>

namespace {

// The order matches TPdfFont, so face i is object 3 + i and page resource /F(i+1).
const char* const BaseFonts[4] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};

std::string Digits(int V, int Width)
{
    std::string s = IntToStr(V);
    // Shorter values are left-padded with zeros and longer ones kept whole: Digits(7, 2) is "07",
    // while Digits(12345, 4) stays "12345".
    return s.size() < static_cast<std::size_t>(Width) ? std::string(Width - s.size(), '0') + s : s;
}

// "yyyymmddhhnnss" of the local time, no time-zone part.
std::string PdfDate(const TDateTime& T)
{
    return Digits(T.Year, 4) + Digits(T.Month, 2) + Digits(T.Day, 2) + Digits(T.Hour, 2) + Digits(T.Minute, 2) + Digits(T.Second, 2);
}

std::string JsAction(const std::u16string& Script)
{
    // The script goes through PdfTextString, so a script with characters that PDFDocEncoding lacks
    // is written as UTF-16.
    return "<< /S /JavaScript /JS " + PdfTextString(Script) + " >>";
}

// Page contents hold only ASCII; anything else would become "?".
std::string ContentBytes(const std::string& Content)
{
    std::string bytes = Content;
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) > 127)
            c = '?';
    return bytes;
}

class TPdfFileBuilder {
public:
    // Slot N holds the byte offset of object N, and slot 0 belongs to the free head entry.
    // LastObject must therefore be the highest number used, and every number from 1 up to it must
    // be begun, or its entry stays at offset 0.
    explicit TPdfFileBuilder(int LastObject) : FOffsets(static_cast<std::size_t>(LastObject) + 1, 0) {}

    void WriteText(std::string_view S) { FOut += S; }
    void WriteBytes(std::string_view B) { FOut += B; }
    void BeginObject(int N)
    {
        // The offset is taken before the "N 0 obj" line, because that is where the cross-reference
        // entry must point.
        FOffsets[static_cast<std::size_t>(N)] = FOut.size();
        FOut += IntToStr(N);
        FOut += " 0 obj\n";
    }
    void EndObject() { FOut += "\nendobj\n"; }

    TBytes Finish()
    {
        // startxref must give the offset of the "xref" keyword, so it is captured before the table
        // is written.
        const std::size_t xref = FOut.size();
        // /Size counts object 0 too, so it equals LastObject + 1.
        const std::string size = IntToStr(static_cast<long long>(FOffsets.size()));
        FOut += "xref\n0 " + size + "\n";
        FOut += "0000000000 65535 f\r\n";
        for (std::size_t n = 1; n < FOffsets.size(); ++n) {
            // Each entry is exactly 20 bytes: ten digits, blank, five digits, blank, "n", CR LF.
            std::string offset = IntToStr(static_cast<long long>(FOffsets[n]));
            FOut += std::string(offset.size() < 10 ? 10 - offset.size() : 0, '0') + offset + " 00000 n\r\n";
        }
        FOut += "trailer\n<< /Size " + size + " /Root 1 0 R /Info 7 0 R >>\nstartxref\n";
        FOut += IntToStr(static_cast<long long>(xref)) + "\n%%EOF\n";
        return std::move(FOut);
    }

private:
    TBytes FOut;
    std::vector<std::size_t> FOffsets;
};

} // namespace

TBytes TPdfDocument::SaveToBytes()
{
    // A file needs at least one page; adding it here also keeps /Kids and /Count non-empty.
    if (FPages.empty())
        AddPage();
    const int nI = ImageCount(), nF = static_cast<int>(FFields.size()), nP = PageCount();
    // Objects are numbered 1 catalog, 2 page tree, 3 to 6 fonts and 7 information, then the
    // images, the widgets and the appearance streams, and finally each page followed by its
    // content. With 2 images, 3 fields and 2 pages, the images are 8 to 9, the widgets 10 to 12
    // and the appearances 13 to 15, and pages 16 and 18 have contents 17 and 19.
    const int firstField = 8 + nI;
    const int firstPage = 8 + nI + 2 * nF;
    auto widgetObject = [&](int i) { return firstField + i; };
    auto appearanceObject = [&](int i) { return firstField + nF + i; };
    auto pageObject = [&](int p) { return firstPage + 2 * p; };
    const std::string ph = FormatPdfNumber(PageHeight);

    // The last object is 7 + nI + 2nF + 2nP, which is exactly pageObject(nP - 1) + 1.
    TPdfFileBuilder f(7 + nI + 2 * nF + 2 * nP);
    f.WriteText("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");

    // 1: catalog, with the form when there are fields. /CO lists the fields with
    // a calculation in the order they were added.
    f.BeginObject(1);
    if (FFields.empty()) {
        f.WriteText("<< /Type /Catalog /Pages 2 0 R >>");
    } else {
        std::string s = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [";
        for (int i = 0; i < nF; ++i)
            s += IntToStr(widgetObject(i)) + " 0 R ";
        // /DR maps the form font /Helv to object 3, Helvetica, and /NeedAppearances asks viewers
        // to rebuild field appearances.
        s += "] /NeedAppearances true /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >>";
        std::string co;
        for (int i = 0; i < nF; ++i)
            if (!FFields[static_cast<std::size_t>(i)]->Calc.empty())
                co += IntToStr(widgetObject(i)) + " 0 R ";
        if (!co.empty())
            s += " /CO [" + co + "]";
        s += " >> >>";
        f.WriteText(s);
    }
    f.EndObject();

    // 2: page tree.
    f.BeginObject(2);
    std::string kids;
    for (int p = 0; p < nP; ++p)
        kids += IntToStr(pageObject(p)) + " 0 R ";
    f.WriteText("<< /Type /Pages /Kids [" + kids + "] /Count " + IntToStr(nP) + " >>");
    f.EndObject();

    // 3-6: the standard fonts, without widths or descriptors.
    for (int i = 0; i < 4; ++i) {
        f.BeginObject(3 + i);
        f.WriteText(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + BaseFonts[i] + " /Encoding /WinAnsiEncoding >>");
        f.EndObject();
    }

    // 7: document information.
    f.BeginObject(7);
    f.WriteText("<< /Title " + PdfTextString(Title) + " /Subject " + PdfTextString(Subject) + " /Creator "
        + PdfTextString(Creator) + " /Producer (Brisolt) /CreationDate (D:" + PdfDate(CreationDate) + ") >>");
    f.EndObject();

    // Pictures.
    for (int i = 0; i < nI; ++i) {
        const TPdfImage& img = *FImages[static_cast<std::size_t>(i)];
        f.BeginObject(8 + i);
        // An empty Extra leaves only a second blank; /Length is the exact byte count, since Data
        // is written unchanged.
        f.WriteText("<< /Type /XObject /Subtype /Image /Width " + IntToStr(img.Width) + " /Height " + IntToStr(img.Height)
            + " /ColorSpace " + img.ColorSpace + " /BitsPerComponent 8 /Filter " + img.Filter + " " + img.Extra + " /Length "
            + IntToStr(static_cast<long long>(img.Data.size())) + " >>\nstream\n");
        f.WriteBytes(img.Data);
        f.WriteText("\nendstream");
        f.EndObject();
    }

    // Widget annotations of the fields.
    for (int i = 0; i < nF; ++i) {
        const TPdfField& fld = *FFields[static_cast<std::size_t>(i)];
        f.BeginObject(widgetObject(i));
        // The top-down rectangle is turned bottom-up: Y 100 and H 20 on A4 give edges at 721.89
        // and 741.89. /F 4 is the print flag, and /P points to the page object of the field's
        // page.
        std::string s = "<< /Type /Annot /Subtype /Widget /FT /Tx /T " + PdfTextString(fld.Name) + " /Rect ["
            + FormatPdfNumber(fld.X) + " " + FormatPdfNumber(PageHeight - fld.Y - fld.H) + " " + FormatPdfNumber(fld.X + fld.W)
            + " " + FormatPdfNumber(PageHeight - fld.Y) + "] /P " + IntToStr(pageObject(fld.Page)) + " 0 R /F 4 /Q "
            + IntToStr(fld.Align) + " /DA (/Helv " + FormatPdfNumber(fld.FontSize) + " Tf 0 g)";
        if (!fld.Tooltip.empty())
            s += " /TU " + PdfTextString(fld.Tooltip);
        // /Ff 1 is the read-only bit of the field flags.
        if (fld.ReadOnly)
            s += " /Ff 1";
        if (!fld.Value.empty())
            s += " /V " + PdfTextString(fld.Value);
        if (fld.Background)
            s += " /MK << /BG [0.88 0.93 1] >>";
        if (!fld.Calc.empty() || !fld.Format.empty() || !fld.Keystroke.empty()) {
            // Among the additional actions, /C runs on calculation, /F on formatting and /K on
            // each keystroke; the dictionary is written only when at least one is set.
            s += " /AA <<";
            if (!fld.Calc.empty())
                s += " /C " + JsAction(fld.Calc);
            if (!fld.Format.empty())
                s += " /F " + JsAction(fld.Format);
            if (!fld.Keystroke.empty())
                s += " /K " + JsAction(fld.Keystroke);
            s += " >>";
        }
        s += " /AP << /N " + IntToStr(appearanceObject(i)) + " 0 R >> >>";
        f.WriteText(s);
        f.EndObject();
    }

    // Appearance streams of the fields, uncompressed.
    for (int i = 0; i < nF; ++i) {
        const TPdfField& fld = *FFields[static_cast<std::size_t>(i)];
        std::string text;
        if (fld.Background)
            text += "0.88 0.93 1 rg 0 0 " + FormatPdfNumber(fld.W) + " " + FormatPdfNumber(fld.H) + " re f\n";
        text += "/Tx BMC\n";
        if (!fld.Value.empty()) {
            const float w = TextWidth(fld.Value, pfRegular, fld.FontSize);
            // Left-aligned text is indented 2 pt, centred text starts at (W - w) / 2, and
            // right-aligned text ends 2 pt before the right edge.
            std::string x = "2";
            if (fld.Align == 1)
                x = FormatPdfNumber((fld.W - w) / 2);
            else if (fld.Align == 2)
                x = FormatPdfNumber(fld.W - 2 - w);
            const float y = static_cast<float>((fld.H - 0.7 * fld.FontSize) / 2);
            text += "q BT /Helv " + FormatPdfNumber(fld.FontSize) + " Tf 0 g " + x + " " + FormatPdfNumber(y) + " Td ("
                + EscapePdfText(fld.Value) + ") Tj ET Q\n";
        }
        text += "EMC";
        f.BeginObject(appearanceObject(i));
        // The BBox is the field's own size, so the stream draws from 0,0 in field coordinates;
        // /Length counts the uncompressed text.
        f.WriteText("<< /Type /XObject /Subtype /Form /BBox [0 0 " + FormatPdfNumber(fld.W) + " " + FormatPdfNumber(fld.H)
            + "] /Resources << /Font << /Helv 3 0 R >> >> /Length " + IntToStr(static_cast<long long>(text.size()))
            + " >>\nstream\n");
        f.WriteText(text);
        f.WriteText("\nendstream");
        f.EndObject();
    }

    // The widget objects of each page in field order, gathered in one pass: a
    // bid form has fields on nearly every page.
    std::vector<std::string> annotsOf(static_cast<std::size_t>(nP));
    for (int i = 0; i < nF; ++i)
        annotsOf[static_cast<std::size_t>(FFields[static_cast<std::size_t>(i)]->Page)] += IntToStr(widgetObject(i)) + " 0 R ";

    // Pages, each followed by its content stream.
    for (int p = 0; p < nP; ++p) {
        const TPdfPage& page = *FPages[static_cast<std::size_t>(p)];
        const int n = pageObject(p);
        f.BeginObject(n);
        std::string s = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + FormatPdfNumber(PageWidth) + " " + ph
            + "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >>";
        if (!page.Images.empty()) {
            s += " /XObject << ";
            for (int k : page.Images)
                s += "/Im" + IntToStr(k) + " " + IntToStr(8 + k) + " 0 R ";
            s += ">>";
        }
        s += " >>";
        std::string& annots = annotsOf[static_cast<std::size_t>(p)];
        if (!annots.empty())
            s += " /Annots [" + annots + "]";
        // Each content stream takes the object number right after its page.
        s += " /Contents " + IntToStr(n + 1) + " 0 R >>";
        f.WriteText(s);
        f.EndObject();

        // Each page's content is compressed as a whole after any non-ASCII bytes have been
        // replaced.
        TBytes packed = ZlibCompress(ContentBytes(page.Content));
        f.BeginObject(n + 1);
        f.WriteText("<< /Length " + IntToStr(static_cast<long long>(packed.size())) + " /Filter /FlateDecode >>\nstream\n");
        f.WriteBytes(packed);
        f.WriteText("\nendstream");
        f.EndObject();
    }
    return f.Finish();
}

void TPdfDocument::SaveToFile(const std::string& FileName)
{
    // The whole file is built in memory first and then handed to WriteFileAtomic in one step.
    WriteFileAtomic(FileName, SaveToBytes());
}
