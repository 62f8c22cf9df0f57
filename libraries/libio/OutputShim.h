// The base of every printer (output shim): an object made where it is used,
// holding a value or a reference to the caller's value, that prints it onto
// an output stream in its own format. Stream failures pass through.
#pragma once

namespace tamrix {
namespace io {

class OutputStream;

class output_shim {
public:
    virtual ~output_shim();
    virtual void print(OutputStream& stream) const = 0;
};

inline OutputStream& operator<<(OutputStream& stream, const output_shim& shim)
{
    shim.print(stream);
    return stream;
}

} // namespace io
} // namespace tamrix
