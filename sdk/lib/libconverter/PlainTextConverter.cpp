/*
 * Hashes a text into a binary similarity code and can echo exactly the hashed bytes into an output
 * buffer. convert picks the byte mask from the whole text's byte frequencies, then feed splits
 * lines and calls line, which splits gaps and words and calls consume, the one place bytes reach
 * the calculator and the output. Sizes and links are set after hashing.
 */
#include "libconverter/PlainTextConverter.h"

#include "libbase/Ascii.h"
#include "libconverter/ConverterResult.h"
#include "libconverter/MemoryIoBuffer.h"
#include "libconverter/SizeVariable.h"
#include "libdebug/Assert.h"
#include "liblinks/LinkExtractorSet.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsimcode/BinarySimcodeCalculator.h"

#include <cstdint>

namespace tamrix {
namespace converter {

namespace {

// Printable ASCII without the blank: the bytes a hashbuster token is made of.
bool isHashbusterChar(unsigned char c)
{
    return c > 0x20 && c < 0x7F;
}

// Unlike isHashbusterChar it counts the blank, so a space is never taken out of the mask.
bool isPrintableText(unsigned char c)
{
    return c >= 0x20 && c < 0x7F;
}

bool endsTextLine(unsigned char c)
{
    // LF, VT and FF end a line; a CR stays inside the line it precedes.
    return c == 0x0A || c == 0x0B || c == 0x0C;
}

// A byte value flooding the text is left out of the code, unless so many
// values flood it that the text is not text (then the plain mask is better).
simcode::ByteMask textMaskFor(const unsigned char* data, std::uint64_t size)
{
    if (size == 0)
        return simcode::TEXT_MASK;
    // 64-bit counts: a percentage of a large text must not wrap.
    std::uint64_t counts[256] = {};
    for (std::uint64_t i = 0; i < size; ++i)
        ++counts[data[i]];
    simcode::ByteMask mask = simcode::TEXT_MASK;
    unsigned int distinct = 0;
    unsigned int removed = 0;
    for (unsigned int c = 0; c < 256; ++c) {
        if (counts[c] == 0)
            continue;
        ++distinct;
        const std::uint8_t value = static_cast<std::uint8_t>(c);
        // Integer percent, so a value needs 10 % or more; e.g. 95 bytes of 0x01 in 1000 gives 9
        // and stays, 100 gives 10 and is removed.
        if (mask.isSet(value) && !isPrintableText(value) && counts[c] * 100 / size > 9) {
            mask.reset(value);
            ++removed;
        }
    }
    // distinct is at least 1 since size > 0; e.g. 2 of 8 distinct values removed is 25 %, over 19,
    // so the unmodified TEXT_MASK is returned.
    return removed * 100 / distinct > 19 ? simcode::TEXT_MASK : mask;
}

} // namespace

PlainTextConverter::PlainTextConverter(bool emitFinalBuffer)
    : Converter(CONVERTER_PLAIN_TEXT), m_emitFinalBuffer(emitFinalBuffer)
{
}

PlainTextConverter::~PlainTextConverter() = default;

void PlainTextConverter::convert(const IoBuffer& ioBuffer, ConverterResult& result) const
{
    TAMRIX_ASSERT(ioBuffer.buffer() != 0);
    const unsigned char* first = ioBuffer.buffer();
    const std::uint64_t size = ioBuffer.bufferSize();
    const unsigned char* end = first + size;

    // The mask is fixed before any byte is hashed, from the whole input, including any part past
    // the empty-line stop.
    simcode::BinarySimcodeCalculator calculator(textMaskFor(first, size));
    if (m_emitFinalBuffer) {
        const base::SharedPtr<MemoryIoBuffer> output = base::make_shared<MemoryIoBuffer>(memoryManager());
        output->setContentType("application/x-final");
        feed(calculator, first, end, output.get());
        output->finish();
        result.addIoBuffer(output);
    } else {
        feed(calculator, first, end, nullptr);
    }

    const sdkbase::Fingerprint code = calculator.finish();
    if (static_cast<std::int64_t>(code.bits()) >= dynamicVariables().get(sdkbase::DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE))
        result.addSimcode(code);
    result.setQrlVariable(sdkbase::REPORTED_SIZE, clampedSize(calculator.consumedChars()));
    result.setQrlVariable(sdkbase::FULL_SIZE, clampedSize(size));

    links::LinkSet found;
    linkExtractorSet().search(first, size, found);
    for (const svproto::Uri& link : found)
        result.addLink(link);
}

void PlainTextConverter::feed(simcode::BinarySimcodeCalculator& calculator, const unsigned char* first,
                              const unsigned char* end, MemoryIoBuffer* output) const
{
    // Empty input reads no dynamic variables and hashes nothing.
    if (first == end)
        return;
    const std::int64_t minLines = dynamicVariables().get(sdkbase::DYNAMIC_SIMCODE_MIN_LINES);
    const std::int64_t maxEmptyLines = dynamicVariables().get(sdkbase::DYNAMIC_SIMCODE_MAX_EMPTY_LINES);
    const std::int64_t maxWordLength = dynamicVariables().get(sdkbase::DYNAMIC_SIMCODE_MAX_WORD_LENGTH);
    std::int64_t lines = 0;
    std::int64_t emptyLines = 0;
    const unsigned char* position = first;
    while (position != end) {
        const unsigned char* lineEnd = position;
        while (lineEnd != end && !endsTextLine(*lineEnd))
            ++lineEnd;
        // The terminator belongs to its line, so it is hashed with it and counts in the emptiness
        // test.
        if (lineEnd != end)
            ++lineEnd;
        ++lines;
        // The line is hashed before the stop test, so the empty line that triggers the stop is
        // itself hashed.
        line(calculator, position, lineEnd, maxWordLength, output);
        bool empty = true;
        for (const unsigned char* c = position; c != lineEnd && empty; ++c)
            empty = base::ascii::isSpace(*c);
        if (empty) {
            ++emptyLines;
            if (lines > minLines && emptyLines > maxEmptyLines)
                return;
        } else {
            emptyLines = 0;
        }
        position = lineEnd;
    }
}

void PlainTextConverter::line(simcode::BinarySimcodeCalculator& calculator, const unsigned char* first,
                              const unsigned char* end, std::int64_t maxWordLength, MemoryIoBuffer* output) const
{
    const unsigned char* position = first;
    while (position != end) {
        const unsigned char* gapEnd = position;
        // Gaps are runs of blanks, control bytes and bytes 0x7F and above; they are hashed
        // whatever their length.
        while (gapEnd != end && !isHashbusterChar(*gapEnd))
            ++gapEnd;
        if (gapEnd != position)
            consume(calculator, position, gapEnd, output);
        const unsigned char* wordEnd = gapEnd;
        while (wordEnd != end && isHashbusterChar(*wordEnd))
            ++wordEnd;
        // A long word is left out of both code and output; e.g. with maxWordLength 30, a 29-byte
        // token is hashed and a 30-byte one is not.
        if (wordEnd != gapEnd && wordEnd - gapEnd < maxWordLength)
            consume(calculator, gapEnd, wordEnd, output);
        position = wordEnd;
    }
}

void PlainTextConverter::consume(simcode::BinarySimcodeCalculator& calculator, const unsigned char* first,
                                 const unsigned char* end, MemoryIoBuffer* output) const
{
    const std::uint64_t size = static_cast<std::uint64_t>(end - first);
    // The single path into the calculator and the output, which keeps the final buffer identical
    // to the hashed bytes.
    calculator.consume(first, size);
    if (output)
        output->append(first, size);
}

} // namespace converter
} // namespace tamrix
