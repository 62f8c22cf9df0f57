// Reads a value into a copy of the target and assigns the copy only when
// the whole read succeeded, so a failed read leaves the old value. Shim is
// built over a T&; its failures pass through.
#pragma once

#include "libio/InputShim.h"

namespace tamrix {
namespace config {
namespace input_shims {

template <class Shim, class T>
class transaction : public io::input_shim {
public:
    explicit transaction(T& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override
    {
        T copy(m_target);
        stream >> Shim(copy);
        m_target = copy;
    }

private:
    T& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
