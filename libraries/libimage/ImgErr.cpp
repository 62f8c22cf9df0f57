/*
 * Builds, resets and describes a single decoder report. The file and message are never null, and
 * getDesc maps the id to a fixed text.
 */
#include "libimage/ImgErr.h"

#include "libdebug/Assert.h"

#include <utility>

namespace tamrix {
namespace image {

// An empty file string means getFile never returns null, even for a report that was never raised.
ImgErr::ImgErr() : m_id(ERR_NONE), m_type(TYPE_NONE), m_file(""), m_line(0) {}

ImgErr::ImgErr(ErrorId id, ErrorType type, const char* file, std::uint64_t line, const char* message)
    : m_id(id), m_type(type), m_file(file ? file : ""), m_line(line), m_message(message ? message : "")
{
}

void ImgErr::swap(ImgErr& other)
{
    std::swap(m_id, other.m_id);
    std::swap(m_type, other.m_type);
    std::swap(m_file, other.m_file);
    std::swap(m_line, other.m_line);
    m_message.swap(other.m_message);
}

void ImgErr::reset()
{
    // Resetting by swapping with a fresh default sets every field back, message included.
    ImgErr empty;
    swap(empty);
}

const char* ImgErr::getDesc() const
{
    // Indexed by ErrorId, so the order must follow the enum exactly, ending at ERR_DECODER.
    static const char* const descriptions[] = {
        "none",
        "error parsing header",
        "error parsing image data",
        "no image frames met",
        "file size is too small",
        "file size is too large",
        "too large image dimensions",
        "wrong image dimensions (0 height/width)",
        "unsupported color space",
        "buffer overflow attempt",
        "unexpected symbol met",
        "unexpected end of file",
        "superfluous data",
        "no valid color map",
        "out of memory",
        "input/output error",
        "general decoder error",
    };
    // An id past the table, from a cast value, would read beyond the array.
    if (m_id > ERR_DECODER)
        TAMRIX_FAIL("Should not be reachable");
    return descriptions[m_id];
}

} // namespace image
} // namespace tamrix
