/*
 * gtest cases for the in-memory devices and the copy helpers. MemoryDevice is checked as a
 * read-only view, while StringDevice, VectorDevice and Buffer are checked as writable devices that
 * grow, overwrite, append and truncate. Seek and overflow refusals must leave the position and the
 * contents as they were, and misuse must throw debug::AssertionFailed. RecordingDevice logs each
 * read size so copy's chunking can be checked, and StuckDevice's write returns 0 to model a target
 * that takes nothing.
 */
#include "libio/Buffer.h"
#include "libio/Copy.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/StringDevice.h"
#include "libio/VectorDevice.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::io;

namespace {

const OpenMode RW = OPEN_READ | OPEN_WRITE;

// A memory device that records the size of every read.
class RecordingDevice : public MemoryDevice {
public:
    explicit RecordingDevice(const std::string& text) : MemoryDevice(text) {}
    std::size_t read(void* buffer, std::size_t size) override
    {
        const std::size_t n = MemoryDevice::read(buffer, size);
        reads.push_back(n);
        return n;
    }
    std::vector<std::size_t> reads;
};

// A device that takes nothing and reports no error.
class StuckDevice : public Buffer {
public:
    StuckDevice() : Buffer(OPEN_WRITE) {}
    std::size_t write(const void*, std::size_t) override { return 0; }
};

// Copies the device's bytes, from data() for size() bytes, into a string for comparison.
std::string contents(const WritableMemoryDevice& device)
{
    return std::string(static_cast<const char*>(device.data()), device.size());
}

} // namespace

TEST(MemoryDeviceTest, ReadsViewWithoutCopy)
{
    MemoryDevice empty(OPEN_READ);
    char c;
    EXPECT_EQ(empty.read(&c, 1), 0u);
    EXPECT_NE(empty.data(), nullptr);
    // An empty device still reports a block size of 16.
    EXPECT_EQ(empty.blockSize(), 16u);

    std::string text = "hello";
    MemoryDevice view(text);
    // The view shares the string's memory: same pointer, and the edit at the next line shows up in
    // the read.
    EXPECT_EQ(view.data(), text.data());
    text[0] = 'j';
    char out[8];
    EXPECT_EQ(view.read(out, sizeof(out)), 5u);
    EXPECT_EQ(std::string(out, 5), "jello");
    EXPECT_EQ(view.read(out, sizeof(out)), 0u);
    EXPECT_THROW(view.write("x", 1), debug::AssertionFailed);
    EXPECT_THROW(view.truncate(), debug::AssertionFailed);
    EXPECT_THROW(MemoryDevice(OPEN_WRITE).read(out, 1), debug::AssertionFailed);
}

TEST(MemoryDeviceTest, SeekRefusesOverflowAndPositionsBeforeStart)
{
    const std::string text = "abcdef";
    MemoryDevice device(text);
    EXPECT_EQ(device.seek(2, FROM_BEGIN), 2);
    EXPECT_EQ(device.seek(1, FROM_CURRENT), 3);
    EXPECT_EQ(device.seek(-1, FROM_END), 5);
    // 6 + 10 = 16. A read there returns 0 instead of failing.
    EXPECT_EQ(device.seek(10, FROM_END), 16); // past the end is allowed
    char c;
    EXPECT_EQ(device.read(&c, 1), 0u);

    device.seek(1, FROM_BEGIN);
    // Each case lands before the start or overflows: -1 from the start, 6 - 7 = -1 from the end, 1
    // - 2 = -1 from the current position, and 1 + max from the current position overflows int64.
    // Each throws "Illegal seek" and leaves the position at 1.
    for (const auto& bad : {std::pair<std::int64_t, SeekReference>{-1, FROM_BEGIN},
                            {-7, FROM_END},
                            {-2, FROM_CURRENT},
                            {std::numeric_limits<std::int64_t>::max(), FROM_CURRENT}}) {
        try {
            device.seek(bad.first, bad.second);
            ADD_FAILURE() << bad.first;
        } catch (const IoException& e) {
            EXPECT_EQ(e.message(), "Illegal seek");
            EXPECT_EQ(e.errorcode(), IO_ERROR_UNKNOWN);
        }
        EXPECT_EQ(device.tell(), 1);
    }
}

TEST(WritableMemoryDeviceTest, GrowsOverwritesAndTruncates)
{
    std::string text = "abc";
    StringDevice device(text, RW);
    // 3 + 10 = 13. Writing there fills the gap with ten zero bytes, so the size becomes 14.
    device.seek(10, FROM_END);
    EXPECT_EQ(device.write("x", 1), 1u);
    EXPECT_EQ(text, std::string("abc") + std::string(10, '\0') + "x");

    device.seek(1, FROM_BEGIN);
    device.write("ZZ", 2);
    // Overwriting inside the data keeps the size at 14.
    EXPECT_EQ(text.size(), 14u);
    EXPECT_EQ(text.substr(0, 3), "aZZ");
    EXPECT_EQ(device.blockSize(), 256u);

    device.seek(3, FROM_BEGIN);
    // Truncating at 3 cuts the underlying string itself, not only the device's view.
    device.truncate();
    EXPECT_EQ(text, "aZZ");
    EXPECT_EQ(contents(device), "aZZ");
}

TEST(WritableMemoryDeviceTest, AppendAlwaysWritesAtTheEnd)
{
    std::vector<unsigned char> bytes{'a', 'b'};
    VectorDevice device(bytes, OPEN_WRITE | OPEN_APPEND);
    // With append, the seek to 0 is ignored by write, and the position ends at 3.
    device.seek(0, FROM_BEGIN);
    device.write("c", 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
    EXPECT_EQ(device.tell(), 3);
}

TEST(WritableMemoryDeviceTest, EndOverflowIsRefusedWithoutTouchingMemory)
{
    Buffer buffer(std::string("abc"), RW);
    // The end of a 3-byte write from max - 1 would overflow size_t, so it is refused with "Memory
    // exhausted" before any memory is touched.
    buffer.setPosition(std::numeric_limits<std::size_t>::max() - 1);
    try {
        buffer.write("xyz", 3);
        ADD_FAILURE();
    } catch (const IoException& e) {
        EXPECT_EQ(e.message(), "Memory exhausted");
    }
    // A size the container cannot hold. AddressSanitizer ends the process
    // on an allocation that large instead of throwing, so it is left out
    // there.
#ifndef __SANITIZE_ADDRESS__
    buffer.seek(std::numeric_limits<std::int64_t>::max() - 1, FROM_BEGIN);
    EXPECT_THROW(buffer.write("x", 1), IoException);
#endif
    // Neither refused write changed the contents.
    EXPECT_EQ(contents(buffer), "abc");
}

TEST(WritableMemoryDeviceTest, ContractChecks)
{
    // Writable memory devices need write access and a string to write to.
    EXPECT_THROW(Buffer{OPEN_READ}, debug::AssertionFailed);
    EXPECT_THROW(StringDevice(base::SharedPtr<std::string>(), RW), debug::AssertionFailed);
    Buffer readOnly(std::string("abc"), OPEN_READ);
    EXPECT_THROW(readOnly.write("x", 1), debug::AssertionFailed);
    Buffer empty(OPEN_WRITE);
    // Even an empty buffer returns a non-null data pointer.
    EXPECT_NE(empty.data(), nullptr);
}

TEST(CopyTest, PumpsInBlockSizedReads)
{
    const std::string text(1000, 'q');
    RecordingDevice source(text);
    Buffer target(OPEN_READ | OPEN_WRITE);
    EXPECT_EQ(copy(source, target), 1000u);
    // 1000 bytes come in reads of 256, 256, 256 and 232 (3 × 256 = 768, plus 232), and a final
    // read of 0 ends the copy.
    EXPECT_EQ(source.reads, (std::vector<std::size_t>{256, 256, 256, 232, 0}));
    EXPECT_EQ(contents(target), text);

    target.seek(0, FROM_BEGIN);
    char out[2000];
    // The target array holds 2000 bytes, but copy stops at the device's end after 1000.
    EXPECT_EQ(copy(target, out, sizeof(out)), 1000u);
    Buffer second(OPEN_WRITE);
    EXPECT_EQ(copy("xyz", 3, second), 3u);
    EXPECT_EQ(contents(second), "xyz");
}

TEST(CopyTest, TargetThatTakesNothingIsAnError)
{
    StuckDevice stuck;
    // A write that returns 0 without error is turned into an IoException, both from raw memory and
    // from a device.
    EXPECT_THROW(copy("abc", 3, stuck), IoException);
    const std::string text = "abc";
    MemoryDevice source(text);
    EXPECT_THROW(copy(source, stuck), IoException);
}

TEST(CopyTest, IsSeekableSwallowsFailures)
{
    // Its seek always throws, so isSeekable must catch the exception and return false.
    class Unseekable : public MemoryDevice {
    public:
        Unseekable() : MemoryDevice(OPEN_READ) {}
        std::int64_t seek(std::int64_t, SeekReference) override
        {
            throw IoException("Illegal seek", __FILE__, __LINE__);
        }
    };
    EXPECT_FALSE(isSeekable(base::make_shared<Unseekable>()));
    EXPECT_TRUE(isSeekable(base::make_shared<Buffer>(OPEN_WRITE)));
}
