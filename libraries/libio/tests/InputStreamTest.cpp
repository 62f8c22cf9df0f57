/*
 * Tests InputStream buffering over MemoryDevice: get, peek and read, the rewind history kept
 * across refills, and line counting. It also covers reset, construction asserts, recovery after a
 * device error, RewindGuard and copying into an OutputStream. Small numeric arguments force
 * refills within a few bytes, and one refill fills up to the sum of the two numbers, as the counts
 * below show.
 */
#include "libio/Copy.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libio/RewindGuard.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::io;

namespace {

std::string readAll(InputStream& stream)
{
    std::string out;
    // get returns a negative value at end of input and the byte otherwise.
    for (int c; (c = stream.get()) >= 0;)
        out.push_back(static_cast<char>(c));
    return out;
}

// Fails the next read once when armed.
class FlakyDevice : public MemoryDevice {
public:
    explicit FlakyDevice(const std::string& text) : MemoryDevice(text) {}
    // Arming makes exactly one read throw. The next read continues from where MemoryDevice
    // stopped.
    std::size_t read(void* buffer, std::size_t size) override
    {
        if (armed) {
            armed = false;
            throw IoException("read", "Connection reset", IO_ERROR_CONNECTION_RESET, __FILE__, __LINE__);
        }
        return MemoryDevice::read(buffer, size);
    }
    bool armed = false;
};

} // namespace

TEST(InputStreamTest, EmptyDevice)
{
    MemoryDevice device(OPEN_READ);
    InputStream stream(device);
    EXPECT_EQ(stream.peek(), -1);
    EXPECT_EQ(stream.get(), -1);
    char c;
    EXPECT_EQ(stream.read(&c, 1), 0u);
    EXPECT_EQ(stream.line(), 1u);
    EXPECT_EQ(stream.tell(), 0);
}

TEST(InputStreamTest, RewindHistoryAcrossRefills)
{
    const std::string text = "abcdefgh";
    MemoryDevice device(text);
    InputStream stream(device, 4, 2);
    EXPECT_EQ(stream.get(), 'a');
    // With 4 and 2, one refill holds 6 bytes; after one get, 5 remain unread.
    EXPECT_EQ(stream.unread(), 5u); // the first refill took the whole room of 6
    for (int i = 0; i < 5; ++i)
        stream.get();
    stream.rewind(0);
    EXPECT_EQ(stream.tell(), 0);
    for (int i = 0; i < 6; ++i)
        stream.get();
    // Reading "g" needs a refill; keeping e and f lets rewind(4) succeed next.
    EXPECT_EQ(stream.get(), 'g'); // refills, keeping e and f
    stream.rewind(4);
    EXPECT_EQ(stream.peek(), 'e');
    stream.get();
    stream.get();
    stream.get();
    try {
        // The position is 7, and 3 is four bytes back, beyond the two kept across the refill.
        stream.rewind(3);
        ADD_FAILURE();
    } catch (const RewindFailed& e) {
        EXPECT_EQ(e.message(), "Rewind limit exceeded");
    }
    // Unchanged and still readable.
    EXPECT_EQ(stream.tell(), 7);
    EXPECT_EQ(readAll(stream), "h");
    // Rewinding to the current position is allowed, but rewinding forward trips an assertion.
    stream.rewind(stream.tell());
    try {
        stream.rewind(stream.tell() + 1);
        FAIL() << "rewinding forward succeeded";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion 'pos <= m_logicalPosition' failed");
    }
}

TEST(InputStreamTest, CountsLineFeedsOnly)
{
    const std::string text = "a\r\nb\nc\rd";
    MemoryDevice device(text);
    // A tiny buffer, so that counted lines leave the buffer on refills.
    InputStream stream(device, 1, 1);
    stream.get();
    stream.get();
    EXPECT_EQ(stream.line(), 1u);
    stream.get(); // the line feed
    EXPECT_EQ(stream.line(), 2u);
    // Rewinding to 2, before the line feed, takes the line count back to 1, so the count follows
    // the position.
    stream.rewind(2);
    EXPECT_EQ(stream.line(), 1u);
    EXPECT_EQ(readAll(stream), "\nb\nc\rd");
    // Only "\n" advances the count, so the lone "\r" before "d" adds nothing.
    EXPECT_EQ(stream.line(), 3u);
}

TEST(InputStreamTest, ReadRefillsOnceAndResetDropsBuffer)
{
    const std::string text(40, 'x');
    MemoryDevice device(text);
    InputStream stream(device, 16, 4);
    char out[64];
    // read refills at most once: 16+4 = 20 of the 64 requested bytes.
    EXPECT_EQ(stream.read(out, sizeof(out)), 20u); // the room of one refill
    EXPECT_EQ(stream.read(out, sizeof(out)), 16u);
    EXPECT_EQ(stream.tell(), 36);
    // reset sets position and line and drops buffered bytes. The 4 bytes left in the device are
    // read next.
    stream.reset(100, 5);
    EXPECT_EQ(stream.tell(), 100);
    EXPECT_EQ(stream.line(), 5u);
    EXPECT_EQ(stream.unread(), 0u);
    EXPECT_EQ(readAll(stream), "xxxx");
}

TEST(InputStreamTest, ConstructionChecks)
{
    MemoryDevice writeOnly(OPEN_WRITE);
    // A write-only device and a first size of 0 are both rejected by assertions.
    EXPECT_THROW(InputStream stream(writeOnly), debug::AssertionFailed);
    MemoryDevice device(OPEN_READ);
    EXPECT_THROW(InputStream stream(device, 0), debug::AssertionFailed);
}

TEST(InputStreamTest, DeviceFailureLeavesAUsableStream)
{
    const std::string text = "abcdefgh";
    FlakyDevice device(text);
    InputStream stream(device, 4, 2);
    for (int i = 0; i < 6; ++i)
        stream.get();
    device.armed = true;
    // The failed refill keeps the bytes already buffered, so rewind(4) works and reading resumes.
    EXPECT_THROW(stream.get(), IoException);
    stream.rewind(4);
    EXPECT_EQ(readAll(stream), "efgh");
}

TEST(RewindGuardTest, RestoresUnlessMovedOn)
{
    const std::string text = "abcdef";
    MemoryDevice device(text);
    InputStream stream(device);
    {
        // On destruction the guard rewinds to its stored position; setPosition moves that position
        // forward.
        RewindGuard guard(stream);
        stream.get();
        stream.get();
    }
    EXPECT_EQ(stream.tell(), 0);
    {
        RewindGuard guard(stream);
        stream.get();
        guard.setPosition(stream.tell());
    }
    EXPECT_EQ(stream.tell(), 1);
}

TEST(InputStreamTest, CopiesTheRestToAnOutputStream)
{
    const std::string text(700, 'k');
    MemoryDevice device(text);
    InputStream in(device);
    in.get();
    std::string copied;
    StringDevice target(copied, OPEN_WRITE);
    OutputStream out(target);
    // copy returns the bytes copied, 699 after the first get. The flush is needed before the
    // string holds them.
    EXPECT_EQ(copy(in, out), 699u);
    out.flush();
    EXPECT_EQ(copied, text.substr(1));
}
