// The streaming interface shared by every encoder, decoder and cipher: a
// codec is given input and output cursors with their lengths, consumes what
// it can, produces what fits and advances both cursors by exactly that much.
// Input it did not consume is offered again, in front of new input, on the
// next call. Only with `final` set may a codec close a partial group or
// report truncated input. Malformed input is thrown as InvalidCodecInput.
//
// convert runs a codec over a whole string in one call.
#pragma once

#include "libbase/Virtual.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace codec {

class Codec : public base::Virtual {
public:
    // The cursor and the remaining length of the input.
    struct Source {
        const void** data;
        std::size_t* length;
    };
    // The cursor and the free length of the output.
    struct Sink {
        void** data;
        std::size_t* length;
    };

    ~Codec() override;

    // Back to the initial state: no pending bits, digits or positions.
    virtual void reset() = 0;
    // Returns whether the codec has finished (see each codec).
    virtual bool consume(const void** input, std::size_t* inputLength, void** output,
                         std::size_t* outputLength, bool final) = 0;
    // The least input with which the codec can always make progress.
    virtual std::size_t minInputSize() const = 0;
    // The least free output room with which the codec can always make progress.
    virtual std::size_t minOutputSize() const = 0;
};

// Runs the codec over the whole input with `final` set and returns all it
// produced. The codec is not reset, neither before nor after.
std::string convert(Codec& codec, const std::string& input, std::size_t sizeHint);

} // namespace codec
} // namespace tamrix
