#include "TestSupport.h"

#include "libcodec/Base64Decoder.h"
#include "libcodec/Base64Encoder.h"
#include "libcodec/BlowfishDecrypter.h"
#include "libcodec/BlowfishEncrypter.h"
#include "libcodec/BoundedDevice.h"
#include "libcodec/ClippingDevice.h"
#include "libcodec/CodecDevice.h"
#include "libcodec/CopyCodec.h"
#include "libcodec/HexEncoder.h"
#include "libio/Copy.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/StringDevice.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tamrix;
using namespace tamrix::io;
using testsupport::randomBytes;

namespace {

const OpenMode RW = OPEN_READ | OPEN_WRITE;

// A string sink that asks for tiny transfers, so codec buffers are tiny.
class SmallBlockDevice : public StringDevice {
public:
    explicit SmallBlockDevice(std::string& text) : StringDevice(text, RW) {}
    std::size_t blockSize() const override { return 5; }
};

std::string readAll(Device& device, std::size_t chunk)
{
    std::string result;
    std::vector<char> buffer(chunk);
    while (std::size_t n = device.read(buffer.data(), buffer.size()))
        result.append(buffer.data(), n);
    return result;
}

std::string encode64(const std::string& data)
{
    codec::Base64Encoder encoder;
    return codec::convert(encoder, data, 128);
}

} // namespace

TEST(CodecDeviceTest, EncodesWhatIsWritten)
{
    codec::CopyCodec identity;
    {
        std::string sink;
        StringDevice inner(sink, RW);
        codec::Base64Encoder encoder;
        CodecDevice device(inner, identity, encoder);
        EXPECT_EQ(device.write("abcd", 4), 4u);
        device.flush();
        EXPECT_EQ(sink, "YWJjZA==");
    }
    {
        std::string sink;
        StringDevice inner(sink, RW);
        codec::Base64Encoder encoder;
        CodecDevice device(inner, identity, encoder);
        EXPECT_EQ(copy(std::string(57, 'x').data(), 57, device), 57u);
        device.flush();
        EXPECT_EQ(sink.size(), 76u);
        EXPECT_EQ(sink.find('\r'), std::string::npos);
    }
    std::string sink;
    {
        StringDevice inner(sink, RW);
        codec::Base64Encoder encoder;
        CodecDevice device(inner, identity, encoder);
        device.write("abcd", 4);
    }
    EXPECT_EQ(sink, "YWJjZA==");
}

// Many writes with short counts through 5-byte buffers give the one-shot
// encoding.
TEST(CodecDeviceTest, LongStreamsThroughSmallBuffers)
{
    std::mt19937 rng(41);
    const std::string data = randomBytes(rng, 3000);
    std::string sink;
    auto inner = base::make_shared<SmallBlockDevice>(sink);
    auto device = base::make_shared<CodecDevice>(inner, base::make_shared<codec::CopyCodec>(),
                                                 base::make_shared<codec::Base64Encoder>());
    ASSERT_EQ(device->blockSize(), 5u);
    EXPECT_EQ(copy(data.data(), data.size(), *device), data.size());
    device->flush();
    EXPECT_EQ(sink, encode64(data));

    MemoryDevice text(sink);
    codec::Base64Decoder decoder;
    codec::CopyCodec unused;
    CodecDevice reader(text, decoder, unused);
    EXPECT_EQ(readAll(reader, 7), data);
}

TEST(CodecDeviceTest, ReadingEdges)
{
    codec::CopyCodec identity;
    MemoryDevice empty(OPEN_READ);
    codec::Base64Decoder decoder;
    CodecDevice nothing(empty, decoder, identity);
    char c;
    EXPECT_EQ(nothing.read(&c, 1), 0u);
    EXPECT_EQ(nothing.read(&c, 1), 0u);

    const std::string malformed = "YWJj!!!!";
    MemoryDevice bad(malformed);
    codec::Base64Decoder strict;
    CodecDevice reader(bad, strict, identity);
    char buffer[16];
    try {
        reader.read(buffer, sizeof buffer);
        ADD_FAILURE() << "no exception";
    } catch (const IoException& e) {
        EXPECT_EQ(e.message(), "Invalid base64 encoded data");
    }

    // An encoder on the read side makes more than its buffer holds at the
    // end of the input; all of it arrives.
    std::mt19937 rng(43);
    const std::string data = randomBytes(rng, 200);
    MemoryDevice source(data);
    codec::HexEncoder hex;
    CodecDevice expanding(source, hex, identity);
    EXPECT_EQ(readAll(expanding, 5), testsupport::toHex(data));
}

TEST(CodecDeviceTest, BlowfishBothWays)
{
    const std::string key = "session key";
    std::mt19937 rng(47);
    const std::string data = randomBytes(rng, 1000);
    codec::BlowfishEncrypter reference(key.data(), key.size());
    const std::string cipher = codec::convert(reference, data, 128);

    std::string sink;
    {
        StringDevice inner(sink, RW);
        codec::BlowfishDecrypter decrypter(key.data(), key.size());
        codec::BlowfishEncrypter encrypter(key.data(), key.size());
        CodecDevice device(inner, decrypter, encrypter);
        // The cipher is always done: a flush does not restart its stream.
        copy(data.data(), 400, device);
        device.flush();
        EXPECT_EQ(sink.size(), 400u);
        copy(data.data() + 400, data.size() - 400, device);
        device.flush();
    }
    EXPECT_EQ(sink, cipher);

    MemoryDevice source(cipher);
    codec::BlowfishDecrypter decrypter(key.data(), key.size());
    codec::BlowfishEncrypter encrypter(key.data(), key.size());
    CodecDevice device(source, decrypter, encrypter);
    EXPECT_EQ(readAll(device, 33), data);
}

TEST(BoundedDeviceTest, Budgets)
{
    std::string sink;
    StringDevice inner(sink, RW);
    BoundedDevice bounded(inner, 0, 10);
    EXPECT_EQ(bounded.write("0123456789abcde", 15), 10u);
    EXPECT_EQ(sink, "0123456789");
    try {
        bounded.write("x", 1);
        ADD_FAILURE() << "no exception";
    } catch (const IoException& e) {
        EXPECT_EQ(e.message(), "write: boundary exceeded");
        EXPECT_EQ(e.syscall(), "write");
        EXPECT_EQ(e.errorcode(), IO_ERROR_UNKNOWN);
    }
    EXPECT_EQ(sink, "0123456789");

    const std::string data = "some data here";
    MemoryDevice source(data);
    char buffer[64];
    EXPECT_EQ(bounded.read(buffer, sizeof buffer), 0u);
    BoundedDevice five(source, 5, BoundedDevice::INF);
    EXPECT_EQ(five.read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(five.read(buffer, sizeof buffer), 0u);
    BoundedDevice unlimited(base::make_shared<MemoryDevice>(data), BoundedDevice::INF, 0);
    EXPECT_EQ(readAll(unlimited, 3), data);
    EXPECT_EQ(unlimited.blockSize(), 16u);
}

TEST(ClippingDeviceTest, Window)
{
    std::string data(1000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i % 251);
    MemoryDevice inner(data);
    ClippingDevice window(inner, 100, 50);
    EXPECT_EQ(window.offset(), 100);
    EXPECT_EQ(window.size(), 50);

    char buffer[80];
    ASSERT_EQ(window.read(buffer, 80), 50u);
    EXPECT_EQ(std::string(buffer, 50), data.substr(100, 50));
    EXPECT_EQ(window.read(buffer, 80), 0u);

    EXPECT_EQ(window.seek(50, FROM_BEGIN), 50);
    for (auto bad : {std::make_pair(51, FROM_BEGIN), std::make_pair(1, FROM_END), std::make_pair(-51, FROM_CURRENT)}) {
        try {
            window.seek(bad.first, bad.second);
            ADD_FAILURE() << "seek to " << bad.first << " accepted";
        } catch (const IoException& e) {
            EXPECT_EQ(e.message(), "seek: illegal seek");
        }
        EXPECT_EQ(window.tell(), 50);
    }
    EXPECT_EQ(window.seek(-10, FROM_END), 40);
    EXPECT_EQ(window.tell(), 40);
    ASSERT_EQ(window.read(buffer, 80), 10u);
    EXPECT_EQ(std::string(buffer, 10), data.substr(140, 10));
    EXPECT_EQ(window.seek(-5, FROM_CURRENT), 45);

    for (int op = 0; op < 2; ++op) {
        try {
            if (op == 0)
                window.write("x", 1);
            else
                window.truncate();
            ADD_FAILURE() << "no exception";
        } catch (const IoException& e) {
            EXPECT_EQ(e.message(), op == 0 ? "write: not supported" : "truncate: not supported");
        }
    }
}
