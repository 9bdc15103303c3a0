#pragma once

// The LV as an indented table for the terminal (UTF-8), numbers as the editor shows them.

#include "model/GaebModel.h"

#include <string>

std::string TreeText(const TGaebDoc& Doc);
std::string InfoText(const TGaebDoc& Doc);
