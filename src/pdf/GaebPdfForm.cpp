/*
 * Builds the JavaScript calculation scripts of the bid form and creates its price, rate and
 * place-and-date fields. Every script begins with ReadFieldFunction, which defines n(name)
 * returning a field's number or null, so a script tells an empty field from zero and leaves its
 * result empty when nothing is entered. Scripts and fields meet by name: SumScript lists the
 * fields it adds, PositionScript reads one unit price field, and VatScript and GrossScript read
 * Netto, USt_Satz and USt.
 */
#include "pdf/GaebPdf.h"

#include "model/NumberFormat.h"

namespace {

// Reads a field as a number: null for a missing field or an empty value; text in
// German notation (1.234,56) loses its group points and gets a decimal point.
constexpr std::u16string_view ReadFieldFunction =
    u"var d=this;function n(x){var f=d.getField(x);if(f==null)return null;var v=f.value;"
    u"if(v===\"\"||v===null)return null;if(typeof v!=\"number\"){v=String(v);"
    u"if(v.indexOf(\",\")>=0)v=v.replace(/\\./g,\"\").replace(\",\",\".\");v=parseFloat(v);"
    u"if(isNaN(v))return null;}return v;}";

// The viewer's number functions: two decimals, point between thousands and
// comma before the decimals, minus sign, no currency.
constexpr std::u16string_view AmountFormat = u"AFNumber_Format(2, 2, 0, 0, \"\", false);";
constexpr std::u16string_view AmountKeystroke = u"AFNumber_Keystroke(2, 2, 0, 0, \"\", false);";
constexpr std::u16string_view RateFormat = u"AFNumber_Format(0, 2, 0, 0, \"\", false);";
constexpr std::u16string_view RateKeystroke = u"AFNumber_Keystroke(1, 2, 0, 0, \"\", false);";

} // namespace

std::u16string ScriptNumber(double V)
{
    TDecimalText t = RoundDecimal(V, 6);
    std::u16string out;
    if (t.Negative)
        out += u'-';
    out.append(t.IntPart.begin(), t.IntPart.end());
    // Fractional digits end at the last non-zero one; when all are zero no point is written, so a
    // quantity of 3 becomes the literal 3 and 12.5 becomes 12.5.
    std::size_t fracLen = t.FracPart.find_last_not_of('0');
    if (fracLen != std::string::npos) {
        out += u'.';
        out.append(t.FracPart.begin(), t.FracPart.begin() + static_cast<std::ptrdiff_t>(fracLen + 1));
    }
    return out;
}

std::u16string SumScript(const std::vector<std::u16string>& Names)
{
    std::u16string s(ReadFieldFunction);
    s += u"var s=0,a=false,f=[";
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (i > 0)
            s += u',';
        // Each name becomes a string literal in the script's array f.
        s += u'"' + Names[i] + u'"';
    }
    s += u"];for(var i=0;i<f.length;i++){var v=n(f[i]);";
    // a records whether any listed field held a value: with none the sum stays empty instead of
    // showing 0,00; otherwise it is rounded to cents.
    s += u"if(v!==null){s+=v;a=true;}}event.value=a?Math.round(s*100)/100:\"\";";
    return s;
}

std::u16string PositionScript(std::u16string_view EPName, double Menge)
{
    std::u16string s(ReadFieldFunction);
    s += u"var e=n(\"";
    s += EPName;
    // An empty unit price leaves the total empty; otherwise EP times the quantity rounded to
    // cents, so 12.5 × 3.5 gives 43.75.
    s += u"\");event.value=(e===null)?\"\":Math.round(e*";
    s += ScriptNumber(Menge);
    s += u"*100)/100;";
    return s;
}

std::u16string VatScript()
{
    return std::u16string(ReadFieldFunction)
        + u"var b=n(\"Netto\"),p=n(\"USt_Satz\");event.value=(b===null||p===null)?\"\":Math.round(b*p)/100;";
}

std::u16string GrossScript()
{
    return std::u16string(ReadFieldFunction)
        + u"var b=n(\"Netto\"),u=n(\"USt\");event.value=(b===null)?\"\":Math.round((b+(u===null?0:u))*100)/100;";
}

// Total field names of those items ItemField holds, in item order; items without an entry are
// skipped.
std::vector<std::u16string> TReport::FieldNamesOf(const std::vector<std::unique_ptr<TGaebItem>>& Items) const
{
    std::vector<std::u16string> names;
    for (const auto& item : Items) {
        auto f = ItemField.find(item.get());
        if (f != ItemField.end())
            names.push_back(f->second);
    }
    return names;
}

void TReport::AddPriceField(
    const std::u16string& Name, float X, float B, float W, const std::u16string& Calc, const std::u16string& Tooltip)
{
    // From 9.5 points above to 3 points below the baseline.
    TPdfField* f = Pdf->AddTextField(Name, X, B - 9.5f, W, 12.5f);
    f->Align = 2;
    f->FontSize = 9;
    f->Calc = Calc;
    f->Tooltip = Tooltip;
    // Input fields are tinted, computed fields are read-only and plain.
    f->ReadOnly = !Calc.empty();
    f->Background = Calc.empty();
    // Every price field shows and accepts amounts in German notation with two decimals.
    f->Format = AmountFormat;
    f->Keystroke = AmountKeystroke;
}

void TReport::AddRateField(float B)
{
    // The field sits 6 points after the bold caption "zzgl. Umsatzsteuer"; the % sign goes 39
    // points after it, 3 points past the 30-point field.
    const float w = TPdfDocument::TextWidth(u"zzgl. Umsatzsteuer", pfBold, 9);
    TPdfField* f = Pdf->AddTextField(u"USt_Satz", 100 + w + 6, B - 9.5f, 30, 12.5f);
    f->Align = 2;
    f->Background = true;
    // Prefilled with 19; VatScript reads this field as the rate.
    f->Value = u"19";
    f->Format = RateFormat;
    f->Keystroke = RateKeystroke;
    Pdf->TextOut(100 + w + 39, B, u"%", pfBold, 9, 0);
}

void TReport::AddPlaceDateField(float RuleY)
{
    // The field spans from 15 points above the signature rule to 1 point above it.
    TPdfField* f = Pdf->AddTextField(u"Ort_Datum", 45, RuleY - 15, 200, 14);
    f->Background = true;
    f->FontSize = 10;
    f->Align = 0;
}
