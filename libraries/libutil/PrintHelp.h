// The printable help of a parser: writing print_help(getopt) to a stream
// prints the parser's whole help, commands first, help texts wrapped, laid
// out for the terminal's width (80 when standard output is no terminal).
// Fails only as the stream does.
#pragma once

#include "libio/OutputShim.h"

namespace tamrix {
namespace util {

class Getopt;

class print_help : public io::output_shim {
public:
    explicit print_help(const Getopt& getopt) : m_getopt(getopt) {}
    void print(io::OutputStream& stream) const override;

private:
    const Getopt& m_getopt;
};

} // namespace util
} // namespace tamrix
