// Fuzz target for the plain-text converter: arbitrary bytes as a text part.
// Nothing may throw; the final buffer must be the input with runs left
// out (a subsequence of it), the hashed bytes at most its size, and the
// sizes those of the input.
#include "ConverterFuzzSupport.h"

#include "libconverter/MemoryIoBuffer.h"
#include "libconverter/PlainTextConverter.h"

#include <cstddef>
#include <cstdint>

using namespace tamrix;
using namespace tamrix::converter_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static converter::PlainTextConverter made(true);
    static const converter::PlainTextConverter& plain = equipped(made);
    sdkbase::MemoryManager manager;
    converter::MemoryIoBuffer input(manager);
    input.assign(data, size);
    converter::ConverterResult result(converter::CONVERTER_PLAIN_TEXT);
    plain.convert(input, result);

    require(result.ioBuffers().size() == 1);
    const converter::IoBuffer& final = *result.ioBuffers().front();
    std::size_t matched = 0;
    for (std::size_t i = 0; i < size && matched < final.bufferSize(); ++i)
        if (data[i] == final.buffer()[matched])
            ++matched;
    require(matched == final.bufferSize());
    require(static_cast<std::uint64_t>(intOf(result, sdkbase::REPORTED_SIZE)) <= final.bufferSize());
    require(static_cast<std::uint64_t>(intOf(result, sdkbase::FULL_SIZE)) == size);
    return 0;
}
