// Arbitrary bytes through the loading entry: format detection, both readers
// and the XML text markup. Only EGaebError may come out.

#include "model/GaebError.h"
#include "read/GaebReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string gPath;

void RemoveTempFile()
{
    std::remove(gPath.c_str());
}

const std::string& TempFile()
{
    if (gPath.empty()) {
        char name[] = "/tmp/brisolt-fuzz-load-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd < 0)
            std::abort();
        ::close(fd);
        gPath = name;
        std::atexit(RemoveTempFile);
    }
    return gPath;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string& path = TempFile();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (Size > 0 && std::fwrite(Data, 1, Size, f) != Size)
        std::abort();
    std::fclose(f);
    try {
        LoadGaebFile(path);
    } catch (const EGaebError&) {
    }
    return 0;
}
