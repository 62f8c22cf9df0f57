// Fuzz target for the ZIP directory reader: the input is an archive, listed
// with each scan method and listed again after a rewind, which must give
// the same members. Only ZipNoCentralDirectory (from the central-directory
// method) may escape; names keep to their limit.
#include "libio/MemoryDevice.h"
#include "libio/ZipDirectory.h"
#include "libio/ZipNoCentralDirectory.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::io;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::vector<std::string> list(ZipDirectory& directory)
{
    std::vector<std::string> names;
    ZipDirectory::Entry entry;
    while (directory.next(entry)) {
        require(entry.name.size() <= ZipDirectory::MAX_NAME_LENGTH);
        names.push_back(entry.name + "|" + std::to_string(entry.size) + "|" + std::to_string(entry.compressedSize) +
                        "|" + std::to_string(entry.type));
        // A listing ends; it cannot hold more members than the archive
        // has bytes for headers.
        require(names.size() <= 1 + 100000);
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    for (ZipDirectory::ScanMethod method :
         {ZipDirectory::AUTOMATIC, ZipDirectory::CENTRAL_DIRECTORY, ZipDirectory::LOCAL_HEADERS}) {
        base::SharedPtr<MemoryDevice> device = base::make_shared<MemoryDevice>(data, size);
        base::SharedPtr<ZipDirectory> directory;
        try {
            directory = ZipDirectory::open(device, method);
        } catch (const ZipNoCentralDirectory&) {
            require(method == ZipDirectory::CENTRAL_DIRECTORY);
            continue;
        }
        const std::vector<std::string> first = list(*directory);
        directory->rewind();
        require(list(*directory) == first);
    }
    return 0;
}
