/*
 * Converts the version string the build defines into UTF-16 for display and for written files.
 */
#include "model/Version.h"

#ifndef BRISOLT_VERSION
#error "BRISOLT_VERSION comes from the build"
#endif

std::u16string ProgramVersion()
{
    constexpr const char* version = BRISOLT_VERSION;
    std::u16string out;
    for (const char* p = version; *p; ++p)
        out += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return out;
}

std::u16string ProgramNameAndVersion()
{
    return u"Brisolt Editor " + ProgramVersion();
}
