#pragma once

// Small text helpers of the editor.

#include "model/GaebModel.h"
#include "model/NumberFormat.h"

#include <string>
#include <string_view>

// The file name of a UTF-8 path without its folder.
std::u16string FileNamePart(const std::string& Path);
// The file name without folder and without its extension.
std::u16string FileStem(const std::string& Path);
// The folder of a path, with a trailing separator; empty for a bare name.
std::string FolderOf(const std::string& Path);
bool HasExtension(const std::string& Path);
// Lower case for comparing without regard to case (ASCII and Latin-1 letters).
std::u16string FoldCase(std::u16string_view S);
// Whether the item's OZ, short text or long text contains Needle, which is already folded.
bool ItemContains(const TGaebItem& Item, std::u16string_view Needle);

// Sets a flag for the lifetime of the guard and resets it also when an exception passes.
class TUpdating {
public:
    explicit TUpdating(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TUpdating() { FFlag = false; }
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;

private:
    bool& FFlag;
};
