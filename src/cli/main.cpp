// brisolt: the command-line tool on the GAEB core.
// Exit codes: 0 success, 1 a file could not be read or written (or "pruefen"
// found Fehler), 2 wrong usage.

#include "CliArgs.h"
#include "CliFiles.h"
#include "Commands.h"
#include "TerminalText.h"

#include <iostream>

namespace {

constexpr int kExitFileError = 1;
constexpr int kExitUsage = 2;

int Fail(const std::exception& E, int Code)
{
    std::cerr << SafeUtf8(E.what()) << '\n';
    return Code;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const TCliRequest request = ParseArgs(std::vector<std::string>(argv + 1, argv + argc));
        if (request.Version)
            WriteStdout(VersionText());
        else if (request.Help)
            WriteStdout(HelpText(request.Command));
        else
            return RunCommand(request);
        return 0;
    } catch (const TUsageError& e) {
        return Fail(e, kExitUsage);
    } catch (const std::exception& e) {
        return Fail(e, kExitFileError);
    }
}
