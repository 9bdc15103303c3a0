/*
 * Support code for the load benchmarks, built on Linux facilities. StatusBytes reads a kB field
 * from /proc/self/status. GeneratedFile keeps one generated file per suffix in the temporary
 * folder and deletes them all through a static holder when the program ends. PeakGrowth runs a job
 * in a forked child and sends the rise of the resident high-water mark back through a pipe.
 * CountPositions walks the item tree recursively.
 */
#include "common/BenchSupport.h"

#include "model/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A field of /proc/self/status in bytes.
std::size_t StatusBytes(const char* Field)
{
    // Returns 0 when the file cannot be opened or the field is absent. If the field appears more
    // than once, the last match wins.
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    std::size_t kb = 0;
    std::size_t len = std::strlen(Field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, Field, len) == 0)
            kb = std::strtoull(line + len, nullptr, 10);
    std::fclose(f);
    return kb * 1024;
}

// The generated files, removed when the program ends.
struct TGeneratedFiles {
    std::map<std::string, std::string> Paths; // suffix -> path
    ~TGeneratedFiles()
    {
        for (const auto& [suffix, path] : Paths) {
            std::error_code ec;
            // The error_code overload reports failure instead of throwing, so a missing file does
            // not stop the cleanup.
            std::filesystem::remove(path, ec);
        }
    }
};

} // namespace

const std::string& GeneratedFile(const std::string& Suffix, const std::function<std::string()>& Generate)
{
    static TGeneratedFiles files;
    // try_emplace inserts an empty path only for a new suffix. Map nodes do not move, so the
    // returned reference stays valid.
    auto [it, added] = files.Paths.try_emplace(Suffix);
    if (added) {
        it->second = (std::filesystem::temp_directory_path() /
                      ("brisolt-bench-" + std::to_string(::getpid()) + Suffix)).string();
        WriteWholeFile(it->second, Generate());
    }
    return it->second;
}

double PeakGrowth(const std::function<void()>& Job)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Start from the pages actually in use: give freed heap back and reset the peak.
        ::malloc_trim(0);
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        std::size_t before = StatusBytes("VmRSS:");
        Job();
        std::size_t growth = StatusBytes("VmHWM:") - before;
        // _exit skips static destructors, so the child does not delete the generated files that
        // the parent still uses.
        ssize_t n = ::write(fds[1], &growth, sizeof growth);
        ::_exit(n == sizeof growth ? 0 : 1);
    }
    ::close(fds[1]);
    std::size_t growth = 0;
    // Closing the write end above lets this read end if the child dies without writing. A short
    // read then returns -1.
    ssize_t n = ::read(fds[0], &growth, sizeof growth);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return n == sizeof growth ? static_cast<double>(growth) : -1;
}

const std::string& GeneratedLv(const std::string& Suffix, double MiB, TLvGenerate Generate)
{
    // For example, MiB = 2.5 asks for 2621440 bytes.
    return GeneratedFile(Suffix, [&] { return Generate(static_cast<std::size_t>(MiB * 1024 * 1024), 1); });
}

std::size_t CountPositions(const std::vector<std::unique_ptr<TGaebItem>>& Items)
{
    std::size_t n = 0;
    for (const auto& item : Items)
        n += (item->Kind == gkPosition ? 1 : 0) + CountPositions(item->Children);
    return n;
}
