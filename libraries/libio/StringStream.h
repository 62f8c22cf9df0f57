// An output stream that prints into a string it owns: print into stream(),
// take the text with str(). The stream buffers 128 bytes; str() flushes
// them, size() counts them already. The object holds a device over its own
// member, so it is neither copied nor moved. Failures are those of the
// output stream (memory exhausted).
#pragma once

#include "libio/OutputStream.h"
#include "libio/StringDevice.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace io {

class StringStream {
public:
    StringStream();
    ~StringStream();
    StringStream(const StringStream&) = delete;
    StringStream& operator=(const StringStream&) = delete;

    OutputStream& stream() { return m_stream; }
    // Flushes, then returns the text.
    const std::string& str() const;
    // Bytes printed so far, buffered ones included.
    std::size_t size() const { return static_cast<std::size_t>(m_stream.tell()); }
    bool empty() const { return size() == 0; }
    // Drops buffered bytes and the text.
    void clear();

private:
    std::string m_text;
    StringDevice m_device;
    mutable OutputStream m_stream;
};

} // namespace io
} // namespace tamrix
