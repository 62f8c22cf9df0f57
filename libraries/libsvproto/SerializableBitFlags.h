// Makes a base::BitFlags set of 32 flags encodable: be32 4 and the mask in
// which bit n is set exactly when flag n is in the set; empty when no flag
// is set. The reader requires the size header 4 ("Wrong size header for
// this type") and sets flag n for every set bit n. The debug text is the
// mask in decimal. Never owns the member.
#pragma once

#include "libio/InputShims.h"
#include "libio/OutputShims.h"
#include "libsvproto/Serializable.h"

#include <cstdint>

namespace tamrix {
namespace svproto {

template <class F>
class SerializableBitFlags : public Serializable {
public:
    static_assert(F::NUMBER_OF_BITS == 32, "a protocol flag set has 32 flags");

    explicit SerializableBitFlags(F& member) : m_member(&member) {}

    void dump(io::OutputStream& stream, unsigned int) const override { stream << mask(); }
    void serialize(io::OutputStream& stream) const override
    {
        stream << io::output_shims::be<std::uint32_t>(4) << io::output_shims::be<std::uint32_t>(mask());
    }
    void deserialize(io::InputStream& stream, std::uint64_t) override
    {
        expectSizeHeader(stream, 4);
        std::uint32_t value = 0;
        stream >> io::input_shims::be<std::uint32_t>(value);
        F flags;
        for (unsigned int n = 0; n < 32; ++n)
            if ((value >> n) & 1)
                flags.set(static_cast<typename Flag<F>::type>(n));
        *m_member = flags;
    }
    std::uint32_t size() const override { return 4; }
    bool empty() const override { return m_member->empty(); }
    void clear() override { *m_member = F(); }

    std::uint32_t mask() const
    {
        std::uint32_t value = 0;
        for (auto flag : *m_member)
            value |= std::uint32_t(1) << static_cast<unsigned int>(flag);
        return value;
    }

private:
    // The flag type of a BitFlags set.
    template <class S>
    struct Flag {
        typedef typename S::const_iterator::value_type type;
    };

    F* m_member;
};

} // namespace svproto
} // namespace tamrix
