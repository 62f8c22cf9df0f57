// Fuzz target for the HTML converter: arbitrary bytes as an HTML part, then
// the plain-text converter over the text it gives, as the engine runs them.
// Nothing may throw; there is exactly one "text/plain" buffer, at most 1000
// links, the sizes are those of the input, and the tree builder's node
// counter is back at 0 (no breach recorded).
#include "ConverterFuzzSupport.h"

#include "libconverter/HtmlConverter.h"
#include "libconverter/MemoryIoBuffer.h"
#include "libconverter/PlainTextConverter.h"
#include "libhtml/CountingAllocator.h"

#include <cstddef>
#include <cstdint>

using namespace tamrix;
using namespace tamrix::converter_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static converter::HtmlConverter htmlMade(false);
    static const converter::HtmlConverter& htmlConverter = equipped(htmlMade);
    static converter::PlainTextConverter plainMade(true);
    static const converter::PlainTextConverter& plain = equipped(plainMade);
    const std::uint64_t leaks = html::CountingAllocator<html::Node>::leakReports();
    sdkbase::MemoryManager manager;
    converter::MemoryIoBuffer input(manager);
    input.assign(data, size);
    converter::ConverterResult result(converter::CONVERTER_HTML);
    htmlConverter.convert(input, result);
    require(html::CountingAllocator<html::Node>::leakReports() == leaks);
    require(result.links().size() <= converter::HtmlConverter::MAX_LINKS);
    require(static_cast<std::uint64_t>(intOf(result, sdkbase::FULL_SIZE)) == size);
    require(result.ioBuffers().size() == 1);
    const converter::IoBuffer& text = *result.ioBuffers().front();
    require(text.contentType() == "text/plain");

    converter::ConverterResult textResult(converter::CONVERTER_PLAIN_TEXT);
    plain.convert(text, textResult);
    require(static_cast<std::uint64_t>(intOf(textResult, sdkbase::FULL_SIZE)) == text.bufferSize());
    return 0;
}
