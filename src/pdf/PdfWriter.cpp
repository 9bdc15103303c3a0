/*
 * Records the drawing of a TPdfDocument. Each drawing call turns its top-down coordinates into PDF
 * operators and appends them as one line to the current page, which CurrentPage creates on first
 * use. Pictures are registered once per distinct byte content in FImages and FImageByKey.
 * DrawImage records per page which pictures it uses, so the saved page can list them as resources.
 * Text widths are summed from the Helvetica metrics per Windows-1252 byte, and they drive right
 * and centred placement, underlining and FitText.
 */
#include "pdf/PdfWriter.h"

#include "pdf/PdfFontMetrics.h"
#include "pdf/PdfSyntax.h"
#include "read/GaebCodepage.h"

#include <stdexcept>

namespace {

bool IsBoldFace(TPdfFont Font)
{
    return Font == pfBold || Font == pfBoldItalic;
}

} // namespace

int TPdfDocument::AddPage()
{
    FPages.push_back(std::make_unique<TPdfPage>());
    FCur = FPages.back().get();
    FCurIndex = PageCount() - 1;
    return FCurIndex;
}

void TPdfDocument::SelectPage(int Index)
{
    if (Index < 0 || Index >= PageCount())
        throw std::out_of_range("Seite " + IntToStr(Index) + " existiert nicht (Seitenzahl " + IntToStr(PageCount()) + ").");
    FCur = FPages[static_cast<std::size_t>(Index)].get();
    FCurIndex = Index;
}

TPdfPage& TPdfDocument::CurrentPage()
{
    if (!FCur)
        AddPage();
    return *FCur;
}

void TPdfDocument::EmitContent(std::string_view Line)
{
    TPdfPage& page = CurrentPage();
    page.Content += Line;
    page.Content += '\n';
}

void TPdfDocument::TextOut(float X, float Y, std::u16string_view S, TPdfFont Font, float Size, float Gray, bool Underline)
{
    if (S.empty())
        return;
    if (Gray > 0)
        EmitContent(FormatPdfNumber(Gray) + " g");
    // Font ordinal n is the resource /F(n+1), and Y is flipped to PDF's bottom-up axis: a baseline
    // 100 pt from the top of an A4 page lands at 741.89.
    EmitContent("BT /F" + IntToStr(static_cast<int>(Font) + 1) + " " + FormatPdfNumber(Size) + " Tf " + FormatPdfNumber(X) + " "
        + FormatPdfNumber(PageHeight - Y) + " Td (" + EscapePdfText(S) + ") Tj ET");
    if (Gray > 0)
        EmitContent("0 g");
    if (Underline) {
        // Trailing blanks are not underlined.
        const float y = Y + 0.13f * Size;
        Line(X, y, X + TextWidth(TrimRight(S), Font, Size), y, 0.05f * Size, Gray);
    }
}

void TPdfDocument::TextRight(float XRight, float Y, std::u16string_view S, TPdfFont Font, float Size, float Gray)
{
    TextOut(XRight - TextWidth(S, Font, Size), Y, S, Font, Size, Gray, false);
}

void TPdfDocument::TextCenter(float XCenter, float Y, std::u16string_view S, TPdfFont Font, float Size, float Gray)
{
    TextOut(XCenter - TextWidth(S, Font, Size) / 2, Y, S, Font, Size, Gray, false);
}

void TPdfDocument::Line(float X1, float Y1, float X2, float Y2, float Width, float Gray)
{
    EmitContent(FormatPdfNumber(Gray) + " G " + FormatPdfNumber(Width) + " w " + FormatPdfNumber(X1) + " "
        + FormatPdfNumber(PageHeight - Y1) + " m " + FormatPdfNumber(X2) + " " + FormatPdfNumber(PageHeight - Y2) + " l S 0 G");
}

void TPdfDocument::FillRect(float X, float Y, float W, float H, float Gray)
{
    // PDF rectangles start at the lower-left corner, hence PageHeight - Y - H: Y 10 and H 20 give
    // 811.89 on A4.
    EmitContent(FormatPdfNumber(Gray) + " g " + FormatPdfNumber(X) + " " + FormatPdfNumber(PageHeight - Y - H) + " "
        + FormatPdfNumber(W) + " " + FormatPdfNumber(H) + " re f 0 g");
}

int TPdfDocument::AddImage(TImageKind Kind, std::string_view Data, int& PxW, int& PxH)
{
    PxW = 0;
    PxH = 0;
    if (Data.empty())
        return -1;
    try {
        std::string key = PictureKey(Data);
        // The lookup comes before any size check or decoding, so repeated bytes cost only the hash
        // and return the stored size.
        if (auto known = FImageByKey.find(key); known != FImageByKey.end()) {
            const TPdfImage& img = *FImages[static_cast<std::size_t>(known->second)];
            PxW = img.Width;
            PxH = img.Height;
            return known->second;
        }
        int w = 0, h = 0;
        // The product is taken in long long so that large dimensions do not overflow int: 8000 x
        // 7000 is 56,000,000 and is refused. A header that cannot be read skips this test and is
        // left to the prepare step.
        if (PictureSize(Kind, Data, w, h) && static_cast<long long>(w) * h > PdfMaxImagePixels) {
            PxW = w;
            PxH = h;
            return PdfImageTooLarge;
        }
        auto image = std::make_unique<TPdfImage>();
        image->Key = key;
        bool ok = false;
        if (Kind == ikPng)
            ok = PreparePng(Data, *image);
        else if (Kind == ikJpeg)
            ok = PrepareJpeg(Data, *image);
        if (!ok)
            return -1;
        // ImageCount() before the push_back is the index the new image is about to receive.
        FImageByKey.emplace(key, ImageCount());
        FImages.push_back(std::move(image));
        PxW = FImages.back()->Width;
        PxH = FImages.back()->Height;
        return ImageCount() - 1;
    } catch (...) {
        // A picture that cannot be prepared is unusable, never an error of the document.
        PxW = 0;
        PxH = 0;
        return -1;
    }
}

void TPdfDocument::DrawImage(int Index, float X, float Y, float W, float H)
{
    // An unknown index would name a resource the page does not have.
    if (Index < 0 || Index >= ImageCount())
        return;
    // The cm matrix scales the image's unit square to W by H with its lower-left corner at the
    // flipped bottom of the box; q and Q keep that matrix from reaching later drawing.
    EmitContent("q " + FormatPdfNumber(W) + " 0 0 " + FormatPdfNumber(H) + " " + FormatPdfNumber(X) + " "
        + FormatPdfNumber(PageHeight - Y - H) + " cm /Im" + IntToStr(Index) + " Do Q");
    // EmitContent above has added a page if there was none, so FCur is set by now.
    std::vector<int>& used = FCur->Images;
    for (int i : used)
        if (i == Index)
            return;
    used.push_back(Index);
}

TPdfField* TPdfDocument::AddTextField(std::u16string_view Name, float X, float Y, float W, float H)
{
    // Called for its side effect: when there is no page yet, one is added, so FCurIndex is a valid
    // page index for the field.
    CurrentPage();
    auto field = std::make_unique<TPdfField>();
    field->Name = Name;
    field->X = X;
    field->Y = Y;
    field->W = W;
    field->H = H;
    field->Page = FCurIndex;
    FFields.push_back(std::move(field));
    return FFields.back().get();
}

long long TPdfDocument::TextUnits(std::u16string_view S, TPdfFont Font)
{
    const bool bold = IsBoldFace(Font);
    long long sum = 0;
    for (char16_t c : S)
        sum += HelveticaWidth(CharToCp1252(c), bold);
    return sum;
}

float TPdfDocument::UnitsToPoints(long long Units, float Size)
{
    // Widths are in thousandths of the font size: 556 units at size 10 give 5.56 pt.
    return static_cast<float>(static_cast<double>(Units) * Size / 1000.0);
}

float TPdfDocument::TextWidth(std::u16string_view S, TPdfFont Font, float Size)
{
    return UnitsToPoints(TextUnits(S, Font), Size);
}

std::u16string TPdfDocument::FitText(std::u16string_view S, TPdfFont Font, float Size, float MaxW)
{
    long long units = TextUnits(S, Font);
    if (UnitsToPoints(units, Size) <= MaxW)
        return std::u16string(S);
    // Shorten from the end until the rest with the ellipsis fits; the widths add
    // up per character, so the running sum measures exactly what TextWidth would.
    const long long ellipsis = TextUnits(u"\u2026", Font);
    std::u16string_view rest = S;
    while (!rest.empty()) {
        // For example, with S at 3000 units, the ellipsis at 1000, size 10 and MaxW 25, characters
        // are dropped from the end until at most 1500 units remain; when none fit, rest ends empty
        // and the ellipsis alone is returned.
        if (UnitsToPoints(units + ellipsis, Size) <= MaxW)
            break;
        units -= TextUnits(rest.substr(rest.size() - 1), Font);
        rest.remove_suffix(1);
    }
    return std::u16string(TrimRight(rest)) + u"\u2026";
}
