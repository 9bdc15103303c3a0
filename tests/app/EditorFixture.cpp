/*
 * Helpers for the editor test fixture: copying a sample into the temporary folder, joining host
 * messages for failure output, mapping an OZ to its row, and SmallLv, which builds a small
 * document in code. RowOfOZ and OZs read rows through the editor, so they reflect the current row
 * order after edits.
 */
#include "EditorFixture.h"

#include "read/GaebCodepage.h"

#include <filesystem>

std::string EditorFixture::CopyOfSample(const std::string& Name) const
{
    const std::string target = Dir + "/" + Name;
    // overwrite_existing lets a test copy the same sample again without an error.
    std::filesystem::copy_file(Sample(Name), target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::string EditorFixture::Messages() const
{
    std::string s;
    for (const auto& m : Host.Messages)
        s += U16ToUtf8(m.Text) + "\n";
    return s;
}

int EditorFixture::RowOfOZ(std::u16string_view OZ) const
{
    // A linear scan returns the first row with this OZ. When none matches the result is -1, which
    // ItemOfOZ and Select pass on unchanged.
    for (int r = 0; r < Editor.RowCount(); ++r)
        if (Editor.RowItem(r)->OZ == OZ)
            return r;
    return -1;
}

std::vector<std::u16string> EditorFixture::OZs() const
{
    std::vector<std::u16string> out;
    for (int r = 0; r < Editor.RowCount(); ++r)
        out.push_back(Editor.RowItem(r)->OZ);
    return out;
}

std::unique_ptr<TGaebDoc> SmallLv(bool WithVorbemerkungen)
{
    auto doc = std::make_unique<TGaebDoc>();
    doc->FileFormat = gfP2000;
    doc->SourceFormat = u"GAEB 2000";
    doc->DP = u"83";
    doc->LVName = u"1";
    doc->LVBez = u"Rohbau";
    // Lens gives the digits per level, which produces OZs such as 01.01.0010.
    doc->Lens = {2, 2, 4};
    if (WithVorbemerkungen)
        doc->Vorbemerkungen = PlainTextToParas(u"Allgemeine Vorbemerkungen");
    doc->Items.push_back(std::make_unique<TGaebItem>(gkBereich));
    TGaebItem* r1 = doc->Items.back().get();
    r1->OZ = u"01";
    r1->Kurztext = u"Erdarbeiten";
    TGaebItem* r11 = r1->AddChild(gkBereich);
    r11->OZ = u"01.01";
    r11->Kurztext = u"Baugrube";
    TGaebItem* p1 = r11->AddChild(gkPosition);
    p1->OZ = u"01.01.0010";
    p1->Kurztext = u"Oberboden abtragen";
    p1->Menge = 10;
    p1->HasMenge = true;
    p1->ME = u"m";
    p1->EP = 2.5;
    p1->HasEP = true;
    TGaebItem* p2 = r11->AddChild(gkPosition);
    p2->OZ = u"01.01.0020";
    p2->Kurztext = u"Aushub";
    p2->Menge = 3;
    p2->HasMenge = true;
    p2->ME = u"m3";
    // The remark gets no OZ and no short text; its row shows its long text.
    TGaebItem* h = r11->AddChild(gkHinweis);
    h->Langtext = PlainTextToParas(u"Hinweis zur Verdichtung");
    doc->Items.push_back(std::make_unique<TGaebItem>(gkBereich));
    doc->Items.back()->OZ = u"02";
    doc->Items.back()->Kurztext = u"Betonarbeiten";
    return doc;
}
