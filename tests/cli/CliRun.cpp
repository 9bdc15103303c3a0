/*
 * Runs the command-line tool at BRISOLT_CLI_PATH as a child process with posix_spawn. Its stdin is
 * read from a file or /dev/null, and its stdout and stderr go to files in a fresh temporary
 * directory. RunCli then waits for the child, gathers its exit code, output text and peak memory
 * into a TCliResult, and removes the files it created.
 */
#include "CliRun.h"

#include "support/TestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

TCliResult RunCli(const std::vector<std::string>& Args, const TCliStreams& Streams)
{
    std::string dir = MakeTempDir();
    // When the caller names StdoutPath, stdout is written there and left for the caller, and Out
    // stays empty.
    std::string outPath = Streams.StdoutPath.empty() ? dir + "/out" : Streams.StdoutPath;
    std::string errPath = dir + "/err";
    std::string inPath = Streams.StdinFile.empty() ? "/dev/null" : Streams.StdinFile;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv{BRISOLT_CLI_PATH};
    argv.insert(argv.end(), Args.begin(), Args.end());
    std::vector<char*> cargv;
    // The pointers from data() stay valid because argv is not resized after this loop.
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, BRISOLT_CLI_PATH, &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("posix_spawn failed");
    int status = 0;
    struct rusage usage {};
    // wait4 also fills the resource usage of the child; Linux reports ru_maxrss in kilobytes.
    wait4(pid, &status, 0, &usage);
    TCliResult r;
    r.PeakKb = usage.ru_maxrss;
    // A child ended by a signal, rather than by an exit, yields -1.
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (Streams.StdoutPath.empty()) {
        r.Out = ReadTextFile(outPath);
        unlink(outPath.c_str());
    }
    r.Err = ReadTextFile(errPath);
    unlink(errPath.c_str());
    // rmdir removes only an empty directory; by this point out, when created here, and err have
    // both been unlinked.
    rmdir(dir.c_str());
    return r;
}
