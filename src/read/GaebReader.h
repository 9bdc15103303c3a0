#pragma once

// The one loading entry: tells GAEB 2000 and GAEB DA XML files apart by their
// first bytes, whatever the file name says, and hands them to their reader.

#include "model/GaebModel.h"

#include <memory>
#include <string>

// The caller owns the returned document. Raises EGaebError on every failure:
// unreadable file, GAEB 90, unknown format, and the readers' own errors.
std::unique_ptr<TGaebDoc> LoadGaebFile(const std::string& FileName);
