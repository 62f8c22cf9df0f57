// The streaming interface of message digests: reset starts a message,
// consume adds bytes, finish writes the value and returns its size. finish
// does not start a new message; the caller resets before the next one.
// Misuse (too little room for the value) is the implementation's to report;
// digesting itself never fails.
#pragma once

#include "libbase/Virtual.h"

#include <cstddef>

namespace tamrix {
namespace codec {

class Digest : public base::Virtual {
public:
    ~Digest() override;

    virtual void reset() = 0;
    virtual void consume(const void* data, std::size_t length) = 0;
    // Returns the number of bytes written to output.
    virtual std::size_t finish(void* output, std::size_t outputSize) = 0;
    // The input block size.
    virtual std::size_t blockSize() const = 0;
    // The size of the digest value.
    virtual std::size_t digestSize() const = 0;
};

} // namespace codec
} // namespace tamrix
