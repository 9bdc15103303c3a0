#pragma once

// GAEB 2000 files (P8x): character set detection, the block parser and the
// document builder.

#include "model/GaebModel.h"
#include "read/P2Node.h"

#include <memory>
#include <string>
#include <string_view>

// The complete bytes of a file in, its text out (UTF-8 BOM, [Zeichensatz] key, else Windows-1252).
std::u16string DecodeP2000Text(std::string_view Bytes);
// Never fails: every text yields a tree.
std::unique_ptr<TP2Node> ParseP2000(std::u16string_view Text);
// Raises EGaebError naming the file when it cannot be read.
std::unique_ptr<TGaebDoc> LoadP2000(const std::string& FileName);
