// A bounded copy of the first bytes of a content: the result-tree queries
// and the QRL entity conditions read at most maxsize() bytes of a part into
// it, in steps of READ_STEP bytes, for emptiness tests and regular
// expressions; what lies behind is never read. Read failures of the device
// pass through.
#pragma once

#include <cstdint>
#include <vector>

namespace tamrix {
namespace io {
class Device;
} // namespace io

namespace converter {

class DeviceBuffer {
public:
    static constexpr std::uint64_t READ_STEP = 4096;

    explicit DeviceBuffer(std::uint64_t maxsize);

    // Null when empty.
    unsigned char* data() { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    const unsigned char* data() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    std::uint64_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }
    std::uint64_t maxsize() const { return m_maxsize; }

    // Replaces the content by the device's first bytes, at most maxsize();
    // the number taken in.
    std::uint64_t read(io::Device& device);
    // Exchanges the contents; the given vector may hold at most maxsize()
    // bytes (assertion "buffer.size() <= maxsize()").
    void swapBuffer(std::vector<unsigned char>& buffer);

private:
    std::vector<unsigned char> m_bytes;
    const std::uint64_t m_maxsize;
};

} // namespace converter
} // namespace tamrix
