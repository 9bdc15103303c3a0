#pragma once

// The program's version, set by the build: the about box, the command line's
// --version and the program name written into every GAEB file show the same.

#include <string>

std::u16string ProgramVersion(); // "1.0"
// "Brisolt Editor 1.0", the program name of written files.
std::u16string ProgramNameAndVersion();
