#pragma once

// The bidder details dialog without its window: the five company fields, the
// hint line and the rules of confirming. The window shows the texts, lets the
// user change them and asks OkClick whether it may close with OK.

#include <array>
#include <string>

class IEditorHost;
class TAppSettings;

class TBieterForm {
public:
    static constexpr int FieldCount = 5;
    // Labels of the five fields, in the order of Texts.
    static const std::array<std::u16string, FieldCount>& Labels();
    // Widths of the five edit boxes in logical pixels.
    static const std::array<int, FieldCount>& EditWidths();

    std::u16string Caption = u"Bieterangaben";
    std::u16string Hint;
    std::array<std::u16string, FieldCount> Texts; // Name1, Name2, Strasse, PLZ, Ort

    // "Übernehmen": true when the dialog may close with OK; otherwise the host
    // has shown why and the dialog stays open with the user's input.
    bool OkClick(IEditorHost& Host) const;

    // Shows the form for ASettings through the host. On OK the trimmed texts go
    // into the settings, which are saved (a failure to save is shown by the
    // host and does not undo the confirmation); true then. Cancel changes nothing.
    static bool Execute(IEditorHost& Host, TAppSettings& ASettings, std::u16string_view AHint);
};
