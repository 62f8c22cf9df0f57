/*
 * Tests OutputStream's buffering over a device. ScriptedDevice records the size of each write it
 * is offered, takes at most `accept` bytes of it, counts flushes and can be made to throw. The
 * tests cover buffer size checks, full and partial device writes, error recovery, a device that
 * takes nothing, the destructor's single write, reset, shared device ownership and the built-in
 * operators.
 */
#include "libio/OutputStream.h"

#include "libbase/Regex.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libio/OutputShims.h"
#include "libio/StringDevice.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::io;

namespace {

// Records what it is given; takes at most `accept` bytes of each write
// (all when 0), and can be made to fail.
class ScriptedDevice : public Device {
public:
    explicit ScriptedDevice(std::size_t accept = 0, std::size_t blockSize = 16)
        : Device(OpenMode(OPEN_WRITE)), accept(accept), block(blockSize)
    {
    }

    std::size_t read(void*, std::size_t) override { return 0; }
    std::size_t write(const void* data, std::size_t size) override
    {
        // The throw comes before the size is recorded, so a failed write leaves no entry in
        // `writes`.
        if (fail)
            throw IoException("write", "broken pipe", IO_ERROR_UNKNOWN, __FILE__, __LINE__);
        const std::size_t n = accept == 0 ? size : std::min(size, accept);
        // Records the size offered, not the bytes taken, so a test can see what the stream
        // re-offers after a short write.
        writes.push_back(size);
        text.append(static_cast<const char*>(data), n);
        return n;
    }
    void flush() override { ++flushes; }
    std::size_t blockSize() const override { return block; }

    std::size_t accept;
    std::size_t block;
    bool fail = false;
    std::string text;
    std::vector<std::size_t> writes;
    int flushes = 0;
};

using debug::test::messageOf;

} // namespace

TEST(OutputStreamTest, ConstructionChecksModeAndBufferSize)
{
    ScriptedDevice device;
    OutputStream stream(device);
    // With no size given, the buffer takes the device's block size of 16.
    EXPECT_EQ(16u, stream.bufferSize());
    EXPECT_EQ(0, stream.tell());

    EXPECT_EQ("Assertion 'm_bufferSize > 0' failed", messageOf([&] { OutputStream s(device, 0); }));
    device.setOpenMode(OpenMode(OPEN_READ));
    EXPECT_EQ("Assertion 'm_device->openMode() & OPEN_WRITE' failed",
              messageOf([&] { OutputStream s(device); }));
}

TEST(OutputStreamTest, LongTextReachesDeviceInBufferSizedPieces)
{
    ScriptedDevice device;
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += char('a' + i % 26);
    {
        OutputStream stream(device, 16);
        stream << text;
        EXPECT_EQ(50, stream.tell());
        // Writing 50 bytes sends three full 16-byte buffers at once and keeps 2 waiting; tell
        // already counts all 50.
        EXPECT_EQ(std::vector<std::size_t>({16, 16, 16}), device.writes);
        stream.flush();
        EXPECT_EQ(1, device.flushes);
    }
    EXPECT_EQ(text, device.text);
    EXPECT_EQ(std::vector<std::size_t>({16, 16, 16, 2}), device.writes);
}

TEST(OutputStreamTest, WriteIsShortWhenBufferFillsAndChecksArguments)
{
    ScriptedDevice device;
    OutputStream stream(device, 4);
    EXPECT_EQ(0u, stream.write(nullptr, 0));
    EXPECT_EQ("Assertion 'bufferSize == 0 || buffer != 0' failed",
              messageOf([&] { stream.write(nullptr, 1); }));
    EXPECT_EQ(3u, stream.write("abc", 3));
    // Only the one free byte is taken; nothing reaches the device until the buffer is full.
    EXPECT_EQ(1u, stream.write("defg", 4)); // only the free room
    EXPECT_TRUE(device.writes.empty());
    EXPECT_EQ(3u, stream.write("efg", 3)); // full: the device is written first
    EXPECT_EQ("abcd", device.text);
    // overflow requires waiting bytes.
    EXPECT_EQ("Assertion 'm_position != 0' failed", messageOf([&] {
                  OutputStream empty(device);
                  empty.overflow();
              }));
}

TEST(OutputStreamTest, PartialDeviceWritesKeepTheRestWaiting)
{
    ScriptedDevice device(3);
    OutputStream stream(device, 8);
    stream << "abcdefgh";
    stream.overflow();
    EXPECT_EQ("abc", device.text);
    stream << "ij"; // appended behind the five waiting bytes
    stream.flush();
    EXPECT_EQ("abcdefghij", device.text);
    // The first write offers 8 and the device takes 3. "ij" joins the 5 left, making 7. The flush
    // repeats until the buffer is empty: 7 offered, 3 taken, then 4, then 1.
    EXPECT_EQ(std::vector<std::size_t>({8, 7, 4, 1}), device.writes);
    EXPECT_EQ(10, stream.tell());
}

TEST(OutputStreamTest, DeviceErrorsKeepTheWaitingBytes)
{
    ScriptedDevice device;
    OutputStream stream(device, 4);
    stream << "abc";
    device.fail = true;
    // The error escapes the flush before the device's flush is called, and the 3 bytes stay
    // buffered for the retry.
    EXPECT_EQ("write: broken pipe", messageOf([&] { stream.flush(); }));
    EXPECT_EQ(0, device.flushes);
    device.fail = false;
    stream.flush();
    EXPECT_EQ("abc", device.text);
}

TEST(OutputStreamTest, DeviceTakingNothingIsAnError)
{
    // Takes nothing of a non-empty write and reports no error.
    struct Stuck : ScriptedDevice {
        std::size_t write(const void*, std::size_t) override { return 0; }
    } stuck;
    OutputStream stream(stuck, 4);
    stream << "abcd";
    EXPECT_THROW(stream.flush(), IoException);
    // The buffer is still full with 4 bytes, so adding one more retries the device and fails
    // again; tell does not count the refused "e".
    EXPECT_EQ("write: device accepted no data", messageOf([&] { stream << "e"; }));
    EXPECT_EQ(4, stream.tell());
}

TEST(OutputStreamTest, DestructorWritesOnceAndDoesNotFlush)
{
    ScriptedDevice device(2);
    {
        OutputStream stream(device, 8);
        stream << "abcde";
    }
    // Only 2 of the 5 bytes are taken by the destructor's single write.
    EXPECT_EQ("ab", device.text); // one write; the rest is lost
    EXPECT_EQ(0, device.flushes);

    ScriptedDevice failing;
    failing.fail = true;
    // An error during the destructor's write does not leave it.
    EXPECT_NO_THROW({
        OutputStream stream(failing, 8);
        stream << "abc";
    });
}

TEST(OutputStreamTest, ResetDropsWaitingBytes)
{
    ScriptedDevice device;
    OutputStream stream(device, 8);
    stream << "abc";
    // reset discards "abc" and sets the position to 100.
    stream.reset(100);
    EXPECT_EQ(100, stream.tell());
    stream << "d";
    stream.flush();
    EXPECT_EQ("d", device.text);
    EXPECT_EQ(101, stream.tell());
}

TEST(OutputStreamTest, SharedDeviceStaysAliveWithTheStream)
{
    std::string text;
    base::SharedPtr<Device> device(new StringDevice(text, OpenMode(OPEN_WRITE)));
    OutputStream stream(device);
    // The stream keeps its own share of the device, so dropping this one leaves the device alive.
    device.reset();
    stream << "kept";
    stream.flush();
    EXPECT_EQ("kept", text);
}

TEST(OutputStreamTest, OperatorsPrintBasicTypes)
{
    std::string text;
    StringDevice device(text, OpenMode(OPEN_WRITE));
    OutputStream stream(device, 7);
    const std::string s = "str";
    int dummy = 0;
    stream << s << '|' << "cstr" << '|' << true << '|' << false << '|' << -42 << '|' << LONG_MIN << '|'
           << 42u << '|' << ULONG_MAX << '|' << 2.5 << '|' << -0.125 << '|'
           << static_cast<const void*>(nullptr) << '|' << base::Regex("a+b") << '|'
           << static_cast<short>(-3) << '|' << 1.5f;
    stream << output_shims::flush;
    // Booleans print as words, doubles with 6 decimals, a null pointer as "(nil)" and a Regex as
    // its pattern.
    EXPECT_EQ("str|cstr|true|false|-42|-9223372036854775808|42|18446744073709551615|2.500000|"
              "-0.125000|(nil)|a+b|-3|1.500000",
              text);


    std::string pointerText;
    StringDevice pointerDevice(pointerText, OpenMode(OPEN_WRITE));
    OutputStream other(pointerDevice);
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%p", static_cast<void*>(&dummy));
    other << static_cast<void*>(&dummy);
    other.flush();
    // A non-null pointer prints as the C library's "%p" does.
    EXPECT_EQ(expected, pointerText);
}
