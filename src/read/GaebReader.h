#pragma once

// The one loading entry: tells GAEB 90, GAEB 2000 and GAEB DA XML files apart
// by their first bytes, whatever the file name says, and hands them to their
// reader.

#include "model/GaebModel.h"

#include <memory>
#include <string>

// The caller owns the returned document. Raises EGaebError on every failure:
// unreadable file, unknown format (XML whose root is not GAEB too),
// and the readers' own errors. A GAEB 2000 file without its closing
// "#end[GAEB]" is read as far as it goes, with a sentence on LoadWarnings.
// A file whose first characters are two digits, or a preamble record T0-T9,
// goes to the GAEB 90 reader, which names what it could not place there too.
// The bidder of a GAEB 2000 or XML bid file is read into the Bieter fields.
std::unique_ptr<TGaebDoc> LoadGaebFile(const std::string& FileName);
