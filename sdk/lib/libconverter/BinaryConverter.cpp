/*
 * Streams the input's device through one fixed stack chunk into a binary similarity-code
 * calculator, so at most one chunk of the content is held at a time. The code is added only when
 * it has at least the tuned minimum of bits. Two sizes are recorded: every byte the device
 * returned, and the characters the calculator reports as consumed.
 */
#include "libconverter/BinaryConverter.h"

#include "libconverter/ConverterResult.h"
#include "libconverter/IoBuffer.h"
#include "libconverter/SizeVariable.h"
#include "libio/Device.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsimcode/BinarySimcodeCalculator.h"

#include <cstdint>

namespace tamrix {
namespace converter {

BinaryConverter::BinaryConverter() : Converter(CONVERTER_BINARY) {}

BinaryConverter::~BinaryConverter() = default;

void BinaryConverter::convert(const IoBuffer& input, ConverterResult& result) const
{
    simcode::BinarySimcodeCalculator calculator(simcode::BINARY_MASK);
    std::uint64_t total = 0;
    {
        const base::SharedPtr<io::Device> device = input.device();
        unsigned char chunk[CHUNK_SIZE];
        for (;;) {
            // A read returning zero ends the stream, and total counts every byte returned, whether
            // or not the calculator counts it.
            const std::size_t got = device->read(chunk, sizeof chunk);
            if (got == 0)
                break;
            total += got;
            calculator.consume(chunk, got);
        }
    }
    const sdkbase::Fingerprint code = calculator.finish();
    // The bit count is compared as a signed 64-bit number with DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE;
    // a code below it is dropped, but both sizes are still set.
    if (static_cast<std::int64_t>(code.bits()) >= dynamicVariables().get(sdkbase::DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE))
        result.addSimcode(code);
    result.setQrlVariable(sdkbase::FULL_SIZE, clampedSize(total));
    result.setQrlVariable(sdkbase::REPORTED_SIZE, clampedSize(calculator.consumedChars()));
}

} // namespace converter
} // namespace tamrix
