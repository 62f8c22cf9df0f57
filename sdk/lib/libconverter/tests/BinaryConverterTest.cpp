// The binary converter: the code and sizes whatever the device's read
// sizes, bytes outside the mask, the trust threshold, and streaming without
// a copy of the part.
#include "ConverterKit.h"

#include "libconverter/BinaryConverter.h"
#include "libconverter/MimeIoBuffer.h"
#include "libio/Device.h"
#include "libmime/tests/MimeTestSupport.h"
#include "libsimcode/BinarySimcodeCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

using namespace tamrix;
using namespace tamrix::converter;
using namespace tamrix::converter_test;

namespace {

// Hands out at most `chunk` bytes a read.
class ChunkDevice : public io::Device {
public:
    // The device keeps only a reference to the string, so the string must outlive it; ChunkBuffer
    // hands it its own member copy, which lives as long as the buffer.
    ChunkDevice(const std::string& bytes, std::size_t chunk)
        : io::Device(io::OpenMode(io::OPEN_READ)), m_bytes(bytes), m_chunk(chunk), m_position(0)
    {
    }
    std::size_t read(void* buffer, std::size_t size) override
    {
        // Each read gives the smallest of the size asked, the chunk and what is left, and gives 0
        // at the end; with chunk 7 the 2500 bytes come as 357 reads of 7 and one of 1.
        const std::size_t n = std::min({size, m_chunk, m_bytes.size() - m_position});
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    // The device is opened for reading only, so a write stores nothing.
    std::size_t write(const void*, std::size_t) override { return 0; }
    void flush() override {}
    // Reporting the chunk as the block size means a reader that sizes its reads by it asks for
    // exactly chunk bytes each time.
    std::size_t blockSize() const override { return m_chunk; }

private:
    const std::string& m_bytes;
    const std::size_t m_chunk;
    std::size_t m_position;
};

// A content readable only through its device.
class ChunkBuffer : public IoBuffer {
public:
    ChunkBuffer(sdkbase::MemoryManager& manager, const std::string& bytes, std::size_t chunk)
        : IoBuffer(manager), m_bytes(bytes), m_chunk(chunk)
    {
    }
    // With no direct bytes and a size of 0, the converter can reach the content only through
    // device(), and each call to it makes a new device that starts at position 0.
    unsigned char* buffer() override { return nullptr; }
    const unsigned char* buffer() const override { return nullptr; }
    std::uint64_t bufferSize() const override { return 0; }
    base::SharedPtr<io::Device> device() const override
    {
        return base::SharedPtr<io::Device>(new ChunkDevice(m_bytes, m_chunk));
    }

private:
    const std::string m_bytes;
    const std::size_t m_chunk;
};

// The same seed gives the same bytes on every run, and each byte is the low 8 bits of one
// generator output.
std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// The container has only the trust threshold set, for a kit whose converters read it.
sdkbase::DynamicVariableContainer minimumBits(int bits)
{
    sdkbase::DynamicVariableContainer variables;
    variables.set(sdkbase::DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE, bits);
    return variables;
}

// The result is made with the converter's own type before convert fills it, and the input is
// served in reads of at most chunk bytes.
base::UniquePtr<ConverterResult> convertChunked(ConverterKit& kit, const std::string& bytes, std::size_t chunk)
{
    BinaryConverter converter;
    kit.equip(converter);
    ChunkBuffer input(kit.manager, bytes, chunk);
    base::UniquePtr<ConverterResult> result(new ConverterResult(converter.type()));
    converter.convert(input, *result);
    return result;
}

} // namespace

TEST(BinaryConverterTest, SameCodeAndSizesWhateverTheReadSize)
{
    const std::string bytes = randomBytes(2500, 5);
    simcode::BinarySimcodeCalculator expected(simcode::BINARY_MASK);
    expected.consume(bytes.data(), bytes.size());
    // Bytes 0x00 and 0xFF lie outside the mask, so the reported size counts only the other bytes,
    // while the full size stays 2500.
    const std::size_t admitted =
        bytes.size() - static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0')) -
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\xFF'));
    // The chunk sizes fall below, at and above 1024, plus an odd 7, so any dependence on where the
    // reads split would change the code or the sizes.
    for (std::size_t chunk : {1, 7, 1000, 1024, 4096}) {
        SCOPED_TRACE(chunk);
        ConverterKit kit;
        const base::UniquePtr<ConverterResult> result = convertChunked(kit, bytes, chunk);
        // The expected code comes from one consume over the whole content, so equality for every
        // chunk size shows that split reads give the same code.
        EXPECT_EQ(std::set<sdkbase::Fingerprint>{expected.finish()}, result->simcodes());
        EXPECT_EQ(2500, intVariable(*result, sdkbase::FULL_SIZE));
        EXPECT_EQ(static_cast<int>(admitted), intVariable(*result, sdkbase::REPORTED_SIZE));
        EXPECT_TRUE(result->links().empty());
        EXPECT_TRUE(result->ioBuffers().empty());
    }
}

// Both the empty part and the masked part are expected to give no code and a reported size of 0.
TEST(BinaryConverterTest, EmptyAndUnmaskedPartsGiveNoCode)
{
    std::string zeroAndFull;
    for (int i = 0; i < 3000; ++i)
        zeroAndFull += i % 3 ? '\xFF' : '\0';
    for (const std::string& bytes : {std::string(), zeroAndFull}) {
        ConverterKit kit;
        const base::UniquePtr<ConverterResult> result = convertChunked(kit, bytes, 1024);
        EXPECT_TRUE(result->simcodes().empty());
        EXPECT_EQ(static_cast<int>(bytes.size()), intVariable(*result, sdkbase::FULL_SIZE));
        EXPECT_EQ(0, intVariable(*result, sdkbase::REPORTED_SIZE));
    }
}

TEST(BinaryConverterTest, CodeIsTrustedFromItsOwnBitCount)
{
    const std::string bytes = randomBytes(700, 9);
    simcode::BinarySimcodeCalculator calculator(simcode::BINARY_MASK);
    calculator.consume(bytes.data(), bytes.size());
    // The threshold is set to the code's own bit count: a threshold equal to it keeps the code,
    // and one bit more drops it.
    const int bits = static_cast<int>(calculator.finish().bits());
    ConverterKit atBits(minimumBits(bits));
    EXPECT_EQ(1u, convertChunked(atBits, bytes, 1024)->simcodes().size());
    ConverterKit aboveBits(minimumBits(bits + 1));
    EXPECT_TRUE(convertChunked(aboveBits, bytes, 1024)->simcodes().empty());
}

TEST(BinaryConverterTest, PartIsStreamedNotCopied)
{
    // The body is 300000 bytes, so any copy of it would show up as requests to the kit's counting
    // manager.
    const std::string body(300000, 'q');
    const mime::Email email = mime_test::parsed("Subject: s\r\n\r\n" + body);
    ConverterKit kit;
    BinaryConverter converter;
    kit.equip(converter);
    MimeIoBuffer input(kit.manager, email);
    ConverterResult result(converter.type());
    converter.convert(input, result);
    // An empty request list shows that the converter read the part through its device and
    // allocated nothing through the manager.
    EXPECT_TRUE(kit.manager.requests.empty()) << kit.manager.requests.front();
    EXPECT_EQ(static_cast<int>(body.size()), intVariable(result, sdkbase::FULL_SIZE));
    // Every 'q' byte is inside the mask, so the reported size equals the full size of 300000.
    EXPECT_EQ(static_cast<int>(body.size()), intVariable(result, sdkbase::REPORTED_SIZE));
}
