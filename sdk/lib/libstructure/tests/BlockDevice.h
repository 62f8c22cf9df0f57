// A read-only memory device over a test's text that hands the tokeniser's
// stream a chosen block size, so that runs of the text cross the stream's
// buffer refills where the test wants them to.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/MemoryDevice.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace structure {
namespace test {

class BlockDevice : public io::MemoryDevice {
public:
    // The text is not copied: the caller keeps it alive.
    BlockDevice(const std::string& text, std::size_t blockSize)
        : io::MemoryDevice(text), m_blockSize(blockSize)
    {
    }

    std::size_t blockSize() const override { return m_blockSize; }

private:
    std::size_t m_blockSize;
};

inline base::SharedPtr<io::Device> blockDevice(const std::string& text, std::size_t blockSize)
{
    return base::make_shared<BlockDevice>(text, blockSize);
}

} // namespace test
} // namespace structure
} // namespace tamrix
