#pragma once

// An editor over a scripted host with its settings in a fresh temporary folder.

#include "FakeHost.h"
#include "app/AppSettings.h"
#include "app/EditorCore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class EditorFixture : public ::testing::Test {
protected:
    std::string Dir = MakeTempDir();
    TAppSettings AppSettings{Dir + "/BrisoltEditor.ini"};
    TFakeHost Host;
    TEditorCore Editor{Host, AppSettings};

    std::string Sample(const std::string& Name) const { return std::string(BRISOLT_SAMPLES_DIR) + "/" + Name; }
    // A copy of a sample in the temporary folder, so saving beside it stays there.
    std::string CopyOfSample(const std::string& Name) const;
    void Open(const std::string& Path) { ASSERT_TRUE(Editor.OpenFile(Path)) << Messages(); }
    std::string Messages() const;
    // Row index of the item with this OZ (and kind), -1 when absent.
    int RowOfOZ(std::u16string_view OZ) const;
    TGaebItem* ItemOfOZ(std::u16string_view OZ) const { return Editor.RowItem(RowOfOZ(OZ)); }
    void Select(std::u16string_view OZ) { Editor.GridSelectCell(1, RowOfOZ(OZ)); }
    // The OZ of every row, in row order.
    std::vector<std::u16string> OZs() const;
};

// A small LV built in code: Lens 2.2.4; range 01 with range 01.01 holding
// positions 01.01.0010 (10 m, EP 2.5), 01.01.0020 (no price) and a remark;
// range 02 empty; preliminary remarks when asked for.
std::unique_ptr<TGaebDoc> SmallLv(bool WithVorbemerkungen = false);
