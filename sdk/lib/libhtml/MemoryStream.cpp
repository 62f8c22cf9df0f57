/*
 * Reads a borrowed byte buffer through one position that every step keeps between 0 and the size:
 * rewind asserts it, and each advance stops at the end. Failed literals and empty runs throw
 * ParseFailure.
 */
#include "libhtml/MemoryStream.h"

#include "libdebug/Assert.h"
#include "libhtml/ParseFailure.h"

#include <cstring>

namespace tamrix {
namespace html {

namespace {

[[noreturn]] void emptySequence()
{
    throw ParseFailure("Empty sequence", __FILE__, __LINE__);
}

} // namespace

MemoryStream::MemoryStream(const char* data, std::uint64_t size)
    : m_data(data), m_size(size), m_position(0)
{
}

void MemoryStream::rewind(std::uint64_t pos)
{
    TAMRIX_ASSERT(pos <= m_size);
    m_position = pos;
}

bool MemoryStream::lookahead(const std::string& text) const
{
    // Comparing the remaining count avoids adding to the position; it relies on the position never
    // passing the size.
    if (m_size - m_position < text.size())
        return false;
    return std::memcmp(m_data + m_position, text.data(), text.size()) == 0;
}

void MemoryStream::consume(const std::string& text)
{
    for (char expected : text) {
        const bool matches = m_position < m_size && m_data[m_position] == expected;
        // The position advances even on a mismatch, so the wrong byte counts as read when the
        // exception leaves.
        if (m_position < m_size)
            ++m_position;
        if (!matches)
            throw ParseFailure("'" + text + "' expected", __FILE__, __LINE__);
    }
}

std::string MemoryStream::sequence(bool (*predicate)(int))
{
    const std::uint64_t start = m_position;
    // Each byte reaches predicate as 0 to 255, as peek gives it.
    while (m_position < m_size && predicate(static_cast<unsigned char>(m_data[m_position])))
        ++m_position;
    if (m_position == start)
        emptySequence();
    return std::string(m_data + start, m_position - start);
}

std::string MemoryStream::sequence(char stop)
{
    const std::uint64_t start = m_position;
    while (m_position < m_size && m_data[m_position] != stop)
        ++m_position;
    if (m_position == start)
        emptySequence();
    return std::string(m_data + start, m_position - start);
}

} // namespace html
} // namespace tamrix
