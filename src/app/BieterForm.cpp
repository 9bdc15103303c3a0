/*
 * Runs the bidder details dialog through IEditorHost. Execute copies the five bidder fields of
 * TAppSettings into a form, lets the host show it, and on OK writes the trimmed texts back and
 * saves the settings. OkClick is the check the host calls before closing. It only requires a
 * company name in Texts[0] that is not blank.
 */
#include "app/BieterForm.h"

#include "app/AppSettings.h"
#include "app/EditorHost.h"
#include "model/GaebError.h"
#include "model/GaebModel.h"
#include "read/GaebCodepage.h"

const std::array<std::u16string, TBieterForm::FieldCount>& TBieterForm::Labels()
{
    static const std::array<std::u16string, FieldCount> labels = {
        u"Firma *", u"Zusatz (z. B. Ansprechpartner)", u"Straße und Hausnummer", u"PLZ", u"Ort"};
    return labels;
}

const std::array<int, TBieterForm::FieldCount>& TBieterForm::EditWidths()
{
    // Four wide boxes and one narrow box for the postcode, in the order of Labels.
    static const std::array<int, FieldCount> widths = {448, 448, 448, 120, 448};
    return widths;
}

bool TBieterForm::OkClick(IEditorHost& Host) const
{
    // Trimming makes a name of only whitespace count as empty, so "   " is refused like "".
    if (!TrimView(Texts[0]).empty())
        return true;
    Host.ShowMessage({TDlgType::Plain, u"Bitte mindestens den Firmennamen angeben.", {TDlgButton::OK}, TDlgButton::OK});
    return false;
}

bool TBieterForm::Execute(IEditorHost& Host, TAppSettings& ASettings, std::u16string_view AHint)
{
    TBieterForm form;
    form.Hint = AHint.empty() ? std::u16string(u"Diese Angaben stehen als Bieter in der Angebotsdatei (DA 84).")
                              : std::u16string(AHint);
    // Pointers into ASettings in the order of Texts and Labels. Index i therefore names the same
    // field both when the form is filled and when its texts are written back.
    std::array<std::u16string*, FieldCount> fields = {&ASettings.BieterName1, &ASettings.BieterName2,
        &ASettings.BieterStrasse, &ASettings.BieterPLZ, &ASettings.BieterOrt};
    for (int i = 0; i < FieldCount; ++i)
        form.Texts[i] = *fields[i];
    // The dialog answers OK only through OkClick; the check is repeated so a
    // host that skips it cannot store a bid without a company name.
    if (!Host.RunBieterDialog(form) || TrimView(form.Texts[0]).empty())
        return false;
    for (int i = 0; i < FieldCount; ++i)
        *fields[i] = Trim(form.Texts[i]);
    // A failed save is only reported. The trimmed texts already sit in ASettings, so the program
    // uses them for the rest of the run.
    try {
        ASettings.Save();
    } catch (const EGaebError& e) {
        Host.ShowMessage({TDlgType::Error,
            u"Die Einstellungen konnten nicht gespeichert werden:\r\n\r\n" + Utf8ToU16(e.what()), {TDlgButton::OK},
            TDlgButton::OK});
    }
    return true;
}
