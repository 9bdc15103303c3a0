#pragma once

// The jobs of the brisolt tool. Each reads its input, writes its output and
// raises TCliFailure with the German message for the user when something fails.

#include "CliArgs.h"

#include <stdexcept>

// A job that failed; the tool ends with exit code 1.
struct TCliFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the command of R (not help or version). Warnings, reports and the
// progress line go to standard error. Raises TCliFailure, or TUsageError for
// arguments that the job refuses (an output name of the wrong kind). Answers
// the exit code: 0, or 1 when "pruefen" found Fehler.
int RunCommand(const TCliRequest& R);
