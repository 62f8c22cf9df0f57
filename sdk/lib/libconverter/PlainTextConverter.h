// The converter of texts: a "text/plain" part, or the visible text the HTML
// converter extracted. It gives the text's similarity code over the bytes of
// TEXT_MASK, its links, REPORTED_SIZE (bytes hashed) and FULL_SIZE (bytes of
// input), and optionally an "application/x-final" buffer with exactly the
// text that was hashed. Two defences against bulk-mail tricks: a run of
// printable characters of DYNAMIC_SIMCODE_MAX_WORD_LENGTH or more (a
// hashbuster token) is left out, and hashing stops at a run of more than
// DYNAMIC_SIMCODE_MAX_EMPTY_LINES empty lines once more than
// DYNAMIC_SIMCODE_MIN_LINES lines were read. A non-printable byte value that
// makes up more than 9 % of the text is also left out, unless such values
// are more than a fifth of the distinct values. Links are searched in the
// whole input whatever the code leaves out. A null input buffer is the
// assertion failure "ioBuffer.buffer() != 0"; a memory manager that refuses
// throws std::bad_alloc before anything is set.
#pragma once

#include "libconverter/Converter.h"

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace simcode {
class BinarySimcodeCalculator;
} // namespace simcode

namespace converter {

class MemoryIoBuffer;

class PlainTextConverter : public Converter {
public:
    explicit PlainTextConverter(bool emitFinalBuffer);
    ~PlainTextConverter() override;

    // converter::Converter
    void convert(const IoBuffer& input, ConverterResult& result) const override;

private:
    // The whole text, line by line, until the empty-line stop.
    void feed(simcode::BinarySimcodeCalculator& calculator, const unsigned char* first,
              const unsigned char* end, MemoryIoBuffer* output) const;
    // One line, word by word; words of maxWordLength bytes or more are left
    // out.
    void line(simcode::BinarySimcodeCalculator& calculator, const unsigned char* first,
              const unsigned char* end, std::int64_t maxWordLength, MemoryIoBuffer* output) const;
    void consume(simcode::BinarySimcodeCalculator& calculator, const unsigned char* first,
                 const unsigned char* end, MemoryIoBuffer* output) const;

    const bool m_emitFinalBuffer;
};

} // namespace converter
} // namespace tamrix
