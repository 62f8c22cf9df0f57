// The general printers: single bytes, strings and byte blocks, pointers,
// integers in any base from 2 to 36, floating-point values through the C
// library's formatting, padded or cut fields (align), big-endian binary
// values and a flush of the stream. Given values, or references to the
// caller's values that must outlive the shim. A base outside 2 to 36 is an
// assertion failure; stream failures pass through.
#pragma once

#include "libio/Buffer.h"
#include "libio/OutputShim.h"
#include "libio/OutputStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamrix {
namespace io {
namespace output_shims {

// Bits of the format word of unsigned_int, integer and real.
enum FormatFlags : std::uint32_t {
    // Upper-case digit letters; "E" and "F" conversions of real.
    FORMAT_UPPERCASE = 1,
    // real only: exponent notation instead of fixed notation.
    FORMAT_SCIENTIFIC = 2,
    // A "+" before non-negative values.
    FORMAT_SIGN = 4
};

enum Alignment {
    ALIGN_LEFT = 0,
    ALIGN_CENTER = 1,
    ALIGN_RIGHT = 2
};

class ch : public output_shim {
public:
    explicit ch(char c) : m_char(c) {}
    void print(OutputStream& stream) const override;

private:
    char m_char;
};

class str : public output_shim {
public:
    explicit str(const std::string& text) : m_text(text) {}
    void print(OutputStream& stream) const override;

private:
    const std::string& m_text;
};

// All the bytes, also NUL bytes.
class bytes : public output_shim {
public:
    bytes(const void* data, std::size_t size) : m_data(data), m_size(size) {}
    void print(OutputStream& stream) const override;

private:
    const void* m_data;
    std::size_t m_size;
};

// The C library's "%p" text.
class pointer : public output_shim {
public:
    explicit pointer(const void* value) : m_value(value) {}
    void print(OutputStream& stream) const override;

private:
    const void* m_value;
};

// The digits of the value without fill; FORMAT_SIGN puts a "+" first.
class unsigned_int : public output_shim {
public:
    explicit unsigned_int(std::uint64_t value, std::uint32_t base = 10, std::uint32_t flags = 0)
        : m_value(value), m_base(base), m_flags(flags)
    {
    }
    void print(OutputStream& stream) const override;

private:
    std::uint64_t m_value;
    std::uint32_t m_base;
    std::uint32_t m_flags;
};

// Lower-case hexadecimal digits.
class hex : public unsigned_int {
public:
    explicit hex(std::uint64_t value) : unsigned_int(value, 16, 0) {}
};

// "-" for negative values (the most negative one included), "+" for the
// others only with FORMAT_SIGN, then the digits of the magnitude.
class integer : public output_shim {
public:
    explicit integer(std::int64_t value, std::uint32_t base = 10, std::uint32_t flags = 0)
        : m_value(value), m_base(base), m_flags(flags)
    {
    }
    void print(OutputStream& stream) const override;

private:
    std::int64_t m_value;
    std::uint32_t m_base;
    std::uint32_t m_flags;
};

// Fixed notation, or exponent notation with FORMAT_SCIENTIFIC, with the
// given number of decimals; at most 24 characters, longer texts are cut.
class real : public output_shim {
public:
    explicit real(double value, std::uint32_t precision = 6, std::uint32_t flags = 0)
        : m_value(value), m_precision(precision), m_flags(flags)
    {
    }
    void print(OutputStream& stream) const override;

private:
    double m_value;
    std::uint32_t m_precision;
    std::uint32_t m_flags;
};

// A field: the caller prints the content into stream(), then prints the
// shim. Content shorter than the width is filled on the right (ALIGN_LEFT),
// the left (ALIGN_RIGHT) or both sides (ALIGN_CENTER, the odd fill
// character on the right); content longer than a maximum width that is not
// 0 is cut to its first, last or middle bytes. The fill is computed from the
// content's uncut size.
class align : public output_shim {
public:
    align(std::uint64_t width, std::uint64_t maximumWidth, Alignment alignment, char fill);
    align(std::uint64_t width, Alignment alignment, char fill);
    ~align() override;

    align(const align&) = delete;
    align& operator=(const align&) = delete;

    OutputStream& stream() { return m_stream; }
    void print(OutputStream& stream) const override;

private:
    std::uint64_t m_width;
    std::uint64_t m_maximumWidth;
    Alignment m_alignment;
    char m_fill;
    // Printing flushes the content stream into the buffer.
    mutable Buffer m_buffer;
    mutable OutputStream m_stream;
};

// The value's bytes, most significant first; for 8-, 16-, 32- and 64-bit
// unsigned values.
template <class T>
class be : public output_shim {
public:
    explicit be(T value) : m_value(value) {}
    void print(OutputStream& stream) const override;

private:
    T m_value;
};

extern template class be<std::uint8_t>;
extern template class be<std::uint16_t>;
extern template class be<std::uint32_t>;
extern template class be<std::uint64_t>;

// Flushes the stream and its device.
class flush_shim : public output_shim {
public:
    void print(OutputStream& stream) const override;
};

extern const flush_shim flush;

} // namespace output_shims
} // namespace io
} // namespace tamrix
