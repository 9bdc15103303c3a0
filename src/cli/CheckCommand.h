#pragma once

// "brisolt pruefen": the checker of the core on a file, its report on
// standard output, grouped by severity or as JSON.

#include "CliArgs.h"
#include "DocJson.h"
#include "check/CheckFinding.h"

// Runs the check of R.Files[0] (against R.Gegen, with the schemas of
// R.XsdDir). Answers 1 when there are Fehler, else 0. Raises TCliFailure when
// a file cannot be read.
int RunCheck(const TCliRequest& R);

// {"datei", "fehler", "warnungen", "hinweise", "befunde": [{"schwere",
// "pruefung", "oz", "zeile", "text"}]}; "oz" and "zeile" only where known.
TJson FindingsJson(const std::string& File, const TFindings& Findings);
