#pragma once

// The LV as an indented table for the terminal (UTF-8), numbers as the editor
// shows them. Every text of the file is made safe for the terminal (SafeText).

#include "model/GaebModel.h"

#include <string>

// Width: the terminal's columns; 0 for the full width. OZ and amounts are never
// shortened, only the short text; time and memory grow linearly with the LV.
std::string TreeText(const TGaebDoc& Doc, int Width = 0);
std::string InfoText(const TGaebDoc& Doc);
