/*
 * Saves the stream's tell() at construction; restore() and the destructor rewind only when the
 * position differs, so an unmoved stream needs no rewind.
 */
#include "libio/RewindGuard.h"

#include "libio/InputStream.h"

namespace tamrix {
namespace io {

RewindGuard::RewindGuard(InputStream& stream) : m_stream(stream), m_position(stream.tell())
{
}

void RewindGuard::restore()
{
    if (m_stream.tell() != m_position)
        m_stream.rewind(m_position);
}

RewindGuard::~RewindGuard()
{
    if (m_stream.tell() == m_position)
        return;
    try {
        m_stream.rewind(m_position);
    } catch (...) {
    }
}

} // namespace io
} // namespace tamrix
