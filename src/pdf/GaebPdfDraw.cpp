/*
 * Draws one layout line on the current page at the report's current Y, choosing the drawing by the
 * line's kind. Form fields are created here, as their line is drawn, so each lands on the page and
 * baseline where pagination put the line. DrawLine reads Y but never moves it; the caller advances
 * Y by the line's H.
 */
#include "pdf/GaebPdf.h"

#include "model/BidderEntries.h"

namespace {

// Right edge of right-aligned amounts, rules and fields: the total fields at 460 + 90 and 470 + 80
// both end here.
constexpr float Right = 550;

} // namespace

void TReport::DrawLine(const TLL& L)
{
    TPdfDocument& pdf = *Pdf;
    switch (L.Kind) {
    case lkHead:
        // A heading is a shaded band, then drawn as text by falling through.
        pdf.FillRect(41, Y, 513, L.H, 0.9f);
        [[fallthrough]];
    case lkText: {
        // The baseline centres a 1.28 × Size text height in the line: a 9-point heading line of H
        // 16.52 gets b = Y + 2.5 + 9 = Y + 11.5, and a plain text line, H = 1.28 × Size, gets Y +
        // Size.
        const float b = Y + (L.H - 1.28f * L.Size) / 2 + L.Size;
        if (!L.Lbl.empty())
            pdf.TextOut(45, b, L.Lbl, pfRegular, 8, 0.4f);
        if (!L.OZ.empty())
            pdf.TextOut(45, b, L.OZ, pfBold, L.Size, 0);
        for (const TSeg& s : L.Segs)
            pdf.TextOut(s.X, b, s.Text, StyleToFont(s.Style), L.Size, 0, s.Style.Has(rsUnderline));
        break;
    }
    case lkImage:
        if (!L.OZ.empty())
            pdf.TextOut(45, Y + 9, L.OZ, pfBold, 9, 0);
        // A negative Img means nothing was embedded: a grey box of the same size with centred text
        // stands in.
        if (L.Img >= 0) {
            pdf.DrawImage(L.Img, L.ImgX, Y + 3, L.ImgW, L.ImgH);
        } else {
            pdf.FillRect(L.ImgX, Y + 3, L.ImgW, L.ImgH, 0.85f);
            pdf.TextCenter(L.ImgX + L.ImgW / 2, Y + 3 + L.ImgH / 2 + 3, PictureTooLargeText, pfRegular, 9, 0.3f);
        }
        break;
    case lkQty: {
        const float b = Y + 13;
        if (!L.OZ.empty())
            pdf.TextOut(45, b, L.OZ, pfBold, 9, 0);
        if (!L.Lbl.empty())
            pdf.TextOut(100, b, TPdfDocument::FitText(L.Lbl, pfItalic, 8, 182), pfItalic, 8, 0.3f);
        pdf.TextRight(352, b, L.Menge, pfRegular, 9, 0);
        pdf.TextOut(358, b, L.ME, pfRegular, 9, 0);
        pdf.TextRight(455, b, L.EP, pfRegular, 9, 0);
        // A rule to write a price on appears only where Blank asks for it, over the unit price
        // cell from 385 to 455.
        if (L.EP.empty() && L.Blank)
            pdf.Line(385, b + 1.5f, 455, b + 1.5f, 0.5f, 0.45f);
        if (L.NoGP) {
            pdf.TextRight(Right, b, u"nur EP", pfItalic, 8, 0.3f);
        } else {
            pdf.TextRight(Right, b, L.GP, pfRegular, 9, 0);
            if (L.GP.empty() && L.Blank)
                pdf.Line(470, b + 1.5f, Right, b + 1.5f, 0.5f, 0.45f);
        }
        // The fields lie over the same cells: the unit price field gets an empty script, so it is
        // an input, with the OZ as tooltip; the total field computes from CalcGP.
        if (!L.FieldEP.empty())
            AddPriceField(L.FieldEP, 385, b, 70, u"", L.FieldOZ);
        if (!L.FieldGP.empty())
            AddPriceField(L.FieldGP, 470, b, 80, L.CalcGP);
        break;
    }
    case lkEntry: {
        // The caption beside a field in which the bidder types the entry.
        const float b = Y + 12;
        pdf.TextOut(100, b, TPdfDocument::FitText(L.Lbl, pfItalic, 8, 190), pfItalic, 8, 0.3f);
        // The field runs from x 300 to the right edge and from 9.5 points above to 3 below the
        // baseline.
        TPdfField* f = pdf.AddTextField(L.FieldEntry, 300, b - 9.5f, Right - 300, 12.5f);
        f->Background = true;
        f->FontSize = 9;
        f->Tooltip = EntryOwnerName(L.FieldOZ) + u": " + L.Lbl;
        break;
    }
    // A gap draws nothing; the caller's advance of Y by H is all it does.
    case lkGap:
        break;
    case lkSum:
    case lkTotal: {
        const bool total = L.Kind == lkTotal;
        // Totals in 10 points, sums in 9; the baseline lies 5 points plus the size below the
        // line's top.
        const float s = total ? 10 : 9;
        const float b = Y + 5 + s;
        pdf.TextOut(100, b, L.Lbl, pfBold, s, 0);
        if (!L.FieldRate.empty())
            AddRateField(b);
        if (!L.FieldGP.empty())
            AddPriceField(L.FieldGP, 460, b, 90, L.CalcGP);
        if (!L.GP.empty()) {
            // The rule above the amount is heavier for totals; Plain removes it from sums only.
            if (total || !L.Plain)
                pdf.Line(465, Y + 1, Right, Y + 1, total ? 0.9f : 0.5f, 0);
            pdf.TextRight(Right, b, L.GP, pfBold, s, 0);
            if (total && !L.Plain) {
                // Double underline under a grand total.
                pdf.Line(465, b + 4, Right, b + 4, 0.5f, 0);
                pdf.Line(465, b + 5.5f, Right, b + 5.5f, 0.5f, 0);
            }
        } else if (L.Blank) {
            pdf.Line(460, b + 2, Right, b + 2, total ? 0.8f : 0.5f, 0.3f);
            if (total)
                pdf.Line(460, b + 4, Right, b + 4, 0.8f, 0.3f);
        }
        break;
    }
    case lkCarry: {
        const float b = Y + 11.5f;
        pdf.TextOut(100, b, L.Lbl, pfItalic, 9, 0);
        pdf.TextRight(Right, b, L.GP, pfBold, 9, 0);
        if (L.GP.empty() && L.Blank)
            pdf.Line(460, b + 2, Right, b + 2, 0.5f, 0.45f);
        if (!L.FieldGP.empty())
            AddPriceField(L.FieldGP, 460, b, 90, L.CalcGP);
        break;
    }
    case lkRow: {
        const TPdfFont f = L.Bold ? pfBold : pfRegular;
        const float b = Y + 12;
        // Indent moves OZ and text right and narrows the text by the same, so it still ends at x
        // 455, before the amount.
        pdf.TextOut(45 + L.Indent, b, L.OZ, f, 9, 0);
        pdf.TextOut(100 + L.Indent, b, TPdfDocument::FitText(L.Lbl, f, 9, 355 - L.Indent), f, 9, 0);
        pdf.TextRight(Right, b, L.GP, f, 9, 0);
        if (L.GP.empty() && L.Blank)
            pdf.Line(460, b + 2, Right, b + 2, 0.5f, 0.45f);
        if (!L.FieldGP.empty())
            AddPriceField(L.FieldGP, 460, b, 90, L.CalcGP);
        // A thin grey rule separates the summary rows not marked Blank.
        if (!L.Blank)
            pdf.Line(45, Y + L.H, Right, Y + L.H, 0.2f, 0.75f);
        break;
    }
    }
}
