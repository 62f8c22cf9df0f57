// A cursor over a byte buffer that it does not own, with the reading steps
// of the HTML grammar: test for a literal, consume a literal, read a run of
// bytes of one class. Given the buffer; produces bytes (0 to 255, -1 past
// the end) and strings. A literal that does not follow throws ParseFailure
// "'<literal>' expected" (the bytes read so far stay consumed), an empty run
// "Empty sequence"; rewinding past the end is an assertion failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamrix {
namespace html {

class MemoryStream {
public:
    MemoryStream(const char* data, std::uint64_t size);

    std::uint64_t tell() const { return m_position; }
    std::uint64_t size() const { return m_size; }
    const char* data() const { return m_data; }
    void rewind(std::uint64_t pos);

    bool atEnd() const { return m_position >= m_size; }
    // The byte at the position, or -1 at the end.
    int peek() const
    {
        return m_position < m_size ? static_cast<unsigned char>(m_data[m_position]) : -1;
    }
    // Steps over one byte; nothing at the end.
    void skip()
    {
        if (m_position < m_size)
            ++m_position;
    }

    // True when the input at the position begins with text (case kept).
    bool lookahead(const std::string& text) const;
    void consume(const std::string& text);
    // The bytes from the position while predicate holds for each.
    std::string sequence(bool (*predicate)(int));
    // The bytes from the position up to the next byte equal to stop.
    std::string sequence(char stop);

private:
    const char* m_data;
    std::uint64_t m_size;
    std::uint64_t m_position;
};

} // namespace html
} // namespace tamrix
