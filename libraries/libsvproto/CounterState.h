// How the classification database classifies something and how often it
// has seen it: a sighting count and an svproto mail-type code (0: none). A
// value of its own, not a record: be32 8, be32 count, be32 state; empty when
// both are 0. Reading takes each number only while fewer bytes than the size
// header announced have been consumed, and skips whatever the header
// announces beyond the two numbers, so the enclosing record stays in step.
// Debug text: state " (seen " count " times)".
#pragma once

#include "libsvproto/Serializable.h"

#include <cstdint>

namespace tamrix {
namespace svproto {

class CounterState : public Serializable {
public:
    CounterState() = default;
    CounterState(std::uint32_t count, std::uint32_t state) : count(count), state(state) {}

    void dump(io::OutputStream& stream, unsigned int indent) const override;
    void serialize(io::OutputStream& stream) const override;
    void deserialize(io::InputStream& stream, std::uint64_t limit) override;
    std::uint32_t size() const override;
    bool empty() const override;
    void clear() override;

    std::uint32_t count = 0;
    std::uint32_t state = 0;
};

} // namespace svproto
} // namespace tamrix
