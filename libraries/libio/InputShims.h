// The general parser elements: combinators that steer (sequence, choice,
// repetition, lists, commit points, descriptions) and terminals that read
// (literals, character sequences, lines, numbers, raw bytes). Given
// references to sub-shims and to the caller's targets, which must outlive
// the shim; shims are made where they are used. Failures: MatchFailed for a
// mismatch (choices rewind and try on), ParseFailed "Premature EOF" or
// "Number overflow", SizeExceeded "Sequence" or "line" past a maximum.
//
// Every maximum is explicit: `line` and `sequence_of` take theirs as a
// required argument, and a read that wants no bound says so by passing
// io::UNBOUNDED. Unbounded reads are for local files only; a parser of
// network input passes a real maximum. A maximum of 0 is a maximum of 0.
#pragma once

#include "libio/InputShim.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <string>
#include <utility>

namespace tamrix {
namespace io {

// The maximum of `line` and `sequence_of` for a read that has no bound:
// local files only, never a connection.
inline constexpr std::size_t UNBOUNDED = std::numeric_limits<std::size_t>::max();

namespace input_shims {

// Runs first, then second.
class sequential : public input_shim {
public:
    sequential(const input_shim& first, const input_shim& second) : m_first(first), m_second(second) {}
    void parse(InputStream& stream) const override;

private:
    const input_shim& m_first;
    const input_shim& m_second;
};

// Runs first; on MatchFailed rewinds and runs second.
class alternate : public input_shim {
public:
    alternate(const input_shim& first, const input_shim& second) : m_first(first), m_second(second) {}
    void parse(InputStream& stream) const override;

private:
    const input_shim& m_first;
    const input_shim& m_second;
};

// Zero or one occurrence.
class optional : public input_shim {
public:
    explicit optional(const input_shim& shim) : m_shim(shim) {}
    void parse(InputStream& stream) const override;

private:
    const input_shim& m_shim;
};

// Zero or more occurrences. An occurrence that consumes nothing ends the
// repetition, so it cannot loop forever.
class kleene : public input_shim {
public:
    explicit kleene(const input_shim& shim) : m_shim(shim) {}
    void parse(InputStream& stream) const override;

private:
    const input_shim& m_shim;
};

// One or more occurrences, as kleene after the first.
class repeat : public input_shim {
public:
    explicit repeat(const input_shim& shim) : m_shim(shim) {}
    void parse(InputStream& stream) const override;

private:
    const input_shim& m_shim;
};

// A commit point: a MatchFailed of the shim becomes a ParseFailed with the
// same message, file and line.
class commit : public input_shim {
public:
    explicit commit(const input_shim& shim) : m_shim(shim) {}
    void parse(InputStream& stream) const override;

private:
    const input_shim& m_shim;
};

// Puts "<description>: " in front of the message of any ParseFailed of the
// shim; the exception keeps its class.
class verbose : public input_shim {
public:
    verbose(const input_shim& shim, const std::string& description)
        : m_shim(shim), m_description(description) {}
    void parse(InputStream& stream) const override;

private:
    const input_shim& m_shim;
    std::string m_description;
};

// A shim of the given class over the target with its default settings.
template <class Shim, class T>
Shim make_shim(T& target)
{
    return Shim(target);
}

// Elements separated by a separator, read into the cleared list; each
// element is parsed by the shim that make(T&) returns for a fresh T. A
// mismatch of the first element gives an empty list, one of a later
// separator or element rewinds to before that separator; either way the
// list succeeds. A separator and element that consume nothing end the list.
template <class Make, class T, class List = std::list<T>>
class list_shim : public input_shim {
public:
    list_shim(List& list, Make make, const input_shim& separator)
        : m_list(list), m_make(make), m_separator(separator) {}

    void parse(InputStream& stream) const override
    {
        m_list.clear();
        std::int64_t start = stream.tell();
        {
            T element{};
            try {
                m_make(element).parse(stream);
            } catch (const MatchFailed&) {
                stream.rewind(start);
                return;
            }
            m_list.push_back(std::move(element));
        }
        for (;;) {
            start = stream.tell();
            T element{};
            try {
                m_separator.parse(stream);
                m_make(element).parse(stream);
            } catch (const MatchFailed&) {
                stream.rewind(start);
                return;
            }
            if (stream.tell() == start)
                return;
            m_list.push_back(std::move(element));
        }
    }

private:
    List& m_list;
    Make m_make;
    const input_shim& m_separator;
};

template <class List, class Make>
list_shim(List&, Make, const input_shim&) -> list_shim<Make, typename List::value_type, List>;

// Matches the empty input.
class null_shim : public input_shim {
public:
    void parse(InputStream& stream) const override;
};

// Succeeds only at the end of input ("EOF"); consumes nothing.
class eof_shim : public input_shim {
public:
    void parse(InputStream& stream) const override;
};

// Skips blanks, tabs, line and form feeds, vertical tabs and carriage returns.
class skip_ws_shim : public input_shim {
public:
    void parse(InputStream& stream) const override;
};

// Succeeds at the end of input or before a byte that is not an ASCII letter
// or digit ("Boundary"); consumes nothing.
class boundary_shim : public input_shim {
public:
    void parse(InputStream& stream) const override;
};

extern const null_shim null;
extern const eof_shim eof;
extern const skip_ws_shim skip_ws;
extern const boundary_shim boundary;

// Always MatchFailed with the text as the item.
class fail : public input_shim {
public:
    explicit fail(const std::string& text) : m_text(text) {}
    void parse(InputStream& stream) const override;

private:
    std::string m_text;
};

// The text, byte by byte; a mismatch is MatchFailed with the whole text,
// the matched part left consumed.
class literal : public input_shim {
public:
    explicit literal(const std::string& text) : m_text(text) {}
    void parse(InputStream& stream) const override;

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// As literal, ignoring ASCII case; the consumed bytes, as written in the
// input, are appended to the target if one is given.
class caseliteral : public input_shim {
public:
    explicit caseliteral(const std::string& text) : m_text(text), m_target(nullptr) {}
    caseliteral(const std::string& text, std::string& target) : m_text(text), m_target(&target) {}
    void parse(InputStream& stream) const override;

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
    std::string* m_target;
};

// The longest run of bytes of a set, into the cleared target. The set text
// holds characters and ranges "a-z" (bytes below 128); a minus sign at
// either end stands for itself. Longer than the maximum (io::UNBOUNDED for
// none) is SizeExceeded "Sequence"; shorter than a non-zero minimum
// MatchFailed "Sequence".
class sequence_of : public input_shim {
public:
    sequence_of(std::string& target, const std::string& set, std::size_t minimum,
                std::size_t maximum);
    void parse(InputStream& stream) const override;

    bool contains(unsigned char c) const { return (m_mask[c >> 5] >> (c & 31)) & 1; }

protected:
    void invert();

private:
    std::string& m_target;
    std::uint32_t m_mask[8];
    std::size_t m_minimum;
    std::size_t m_maximum;
};

// As sequence_of over the complement of the set.
class sequence_not_of : public sequence_of {
public:
    sequence_not_of(std::string& target, const std::string& set, std::size_t minimum,
                    std::size_t maximum);
};

// One line into the cleared target, ended by CR, LF, CR LF or the end of
// input (not stored). Nothing left at all is ParseFailed "Premature EOF";
// longer than the maximum (io::UNBOUNDED for none) is SizeExceeded "line".
class line : public input_shim {
public:
    line(std::string& target, std::size_t maximum) : m_target(target), m_maximum(maximum) {}
    void parse(InputStream& stream) const override;

private:
    std::string& m_target;
    std::size_t m_maximum;
};

// A number in the base (2 to 36, or 0: "0x", "0b", "0" prefixes choose 16, 2
// and 8, else 10); signed types take an optional sign. No digit is
// MatchFailed "Number"; a value that does not fit T is ParseFailed "Number
// overflow" and leaves the target unchanged. T: signed char, short, int,
// long and their unsigned forms.
template <class T>
class integer : public input_shim {
public:
    explicit integer(T& target, unsigned int base = 10) : m_target(target), m_base(base) {}
    void parse(InputStream& stream) const override;

private:
    T& m_target;
    unsigned int m_base;
};

extern template class integer<signed char>;
extern template class integer<short>;
extern template class integer<int>;
extern template class integer<long>;
extern template class integer<unsigned char>;
extern template class integer<unsigned short>;
extern template class integer<unsigned int>;
extern template class integer<unsigned long>;

// Exactly size bytes into the caller's buffer; ParseFailed "Premature EOF"
// if the input ends first.
class bytes : public input_shim {
public:
    bytes(void* buffer, std::size_t size) : m_buffer(buffer), m_size(size) {}
    void parse(InputStream& stream) const override;

private:
    void* m_buffer;
    std::size_t m_size;
};

// Exactly length bytes into the cleared target; ParseFailed "Premature EOF"
// if the input ends first. The target grows only with the bytes that
// arrive, so a length announced by a peer reserves no memory by itself; the
// caller checks the length against its own limit first.
class fixed_string : public input_shim {
public:
    fixed_string(std::string& target, std::uint64_t length) : m_target(target), m_length(length) {}
    void parse(InputStream& stream) const override;

private:
    std::string& m_target;
    std::uint64_t m_length;
};

// Consumes exactly count bytes; ParseFailed "Premature EOF" if the input
// ends first.
class skip : public input_shim {
public:
    explicit skip(std::uint64_t count) : m_count(count) {}
    void parse(InputStream& stream) const override;

private:
    std::uint64_t m_count;
};

// A big-endian integer as wide as T; ParseFailed "Premature EOF" if the
// input ends first (the target keeps the bytes read so far).
template <class T>
class be : public input_shim {
public:
    explicit be(T& target) : m_target(target) {}
    void parse(InputStream& stream) const override;

private:
    T& m_target;
};

extern template class be<std::uint8_t>;
extern template class be<std::uint16_t>;
extern template class be<std::uint32_t>;
extern template class be<std::uint64_t>;
extern template class be<std::int32_t>;

// The same, least significant byte first.
template <class T>
class le : public input_shim {
public:
    explicit le(T& target) : m_target(target) {}
    void parse(InputStream& stream) const override;

private:
    T& m_target;
};

extern template class le<std::uint16_t>;
extern template class le<std::uint32_t>;

} // namespace input_shims
} // namespace io
} // namespace tamrix
