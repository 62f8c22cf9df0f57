// Fuzz target for the link store's part of the engine's cache file: the
// input is read as a stored revision and pattern list. Parse failures are
// expected; a list that was read must store and read back to the same
// bytes, and the patterns, however odd, must build an extractor set (the
// ones that do not compile or whose replacement is bad left out) that
// searches a text without throwing.
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "liblinks/LinkExtractorSet.h"
#include "liblinks/LinkStore.h"
#include "libsdkbase/DynamicVariables.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string storedBytes(const links::LinkStore& store)
{
    std::string text;
    io::StringDevice device(text, io::OPEN_WRITE);
    io::OutputStream stream(device);
    store.store(stream);
    stream.flush();
    return text;
}

const char SAMPLE_TEXT[] = "Visit www.Example.com/a/r/b?x=1 or mail info@example.org, call 0049 (0)123-456 789; "
                           "go to r.example.net/?url=http%3A%2F%2Fevil.example%2Fx now.";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    links::LinkStore store;
    try {
        io::MemoryDevice device(data, size);
        io::InputStream stream(device);
        store.load(stream);
    } catch (const io::ParseFailed&) {
        return 0;
    }
    const std::string once = storedBytes(store);
    links::LinkStore again;
    {
        io::MemoryDevice device(once.data(), once.size());
        io::InputStream stream(device);
        again.load(stream);
    }
    require(again.revision() == store.revision());
    require(again.size() == store.size());
    require(storedBytes(again) == once);

    const sdkbase::DynamicVariableContainer variables;
    const links::LinkExtractorSet set(store, variables);
    require(set.revision() == store.revision());
    require(set.extractors().size() >= 5 && set.extractors().size() <= 5 + store.size());
    links::LinkSet found;
    set.search(SAMPLE_TEXT, sizeof SAMPLE_TEXT - 1, found);
    return 0;
}
