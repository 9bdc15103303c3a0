// Arbitrary bytes through the loading entry: format detection, both readers
// and the XML text markup with its pictures, and every long text read and laid
// out for the editor's view as when it is shown. Only EGaebError may come out.

#include "app/LangtextDisplay.h"
#include "model/GaebError.h"
#include "read/GaebReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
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
        std::unique_ptr<TGaebDoc> doc = LoadGaebFile(path);
        BuildLangtextDisplay(doc->Vorbemerkungen);
        std::vector<const TGaebItem*> items;
        for (const auto& i : doc->Items)
            items.push_back(i.get());
        while (!items.empty()) {
            const TGaebItem* item = items.back();
            items.pop_back();
            BuildLangtextDisplay(item->Langtext.Paras());
            for (const auto& c : item->Children)
                items.push_back(c.get());
        }
    } catch (const EGaebError&) {
    }
    return 0;
}
