#include "libsmtp/SmtpDataReader.h"

#include "SmtpTestSupport.h"

#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

// What RFC 5321 makes of the input, written plainly: the data ends at the
// first CR LF "." CR LF (the start counting as after CR LF), and a dot
// that starts a line (after CR LF) is removed. "<open>" when it never ends.
std::string expected(const std::string& input)
{
    const std::string framed = "\r\n" + input;
    const std::string::size_type end = framed.find("\r\n.\r\n");
    if (end == std::string::npos)
        return "<open>";
    const std::string raw = input.substr(0, end);
    std::string content;
    bool lineStart = true;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (!(lineStart && raw[i] == '.'))
            content += raw[i];
        lineStart = raw[i] == '\n' && i > 0 && raw[i - 1] == '\r';
    }
    return content;
}

// The reader's result over the input, read in pieces of at most capacity:
// the message, or "<open>" when the input ended first. The input after the
// data goes to rest.
std::string decode(const std::string& input, std::size_t capacity, std::string* rest = nullptr,
                   std::size_t* largest = nullptr)
{
    io::MemoryDevice device(input);
    io::InputStream stream(device, 7);
    SmtpDataReader reader(stream);
    std::string content;
    std::vector<char> buffer(capacity);
    try {
        while (!reader.ended()) {
            const std::size_t n = reader.read(buffer.data(), capacity);
            if (largest && n > *largest)
                *largest = n;
            content.append(buffer.data(), n);
        }
    } catch (const io::IoException&) {
        return "<open>";
    }
    if (rest) {
        rest->clear();
        for (int c; (c = stream.get()) >= 0;)
            rest->push_back(static_cast<char>(c));
    }
    return content;
}

// Where skip() leaves the input: the rest after the data, or "<open>".
std::string skipped(const std::string& input, std::size_t limit)
{
    io::MemoryDevice device(input);
    io::InputStream stream(device, 5);
    SmtpDataReader reader(stream);
    while (!reader.skip(limit))
        if (reader.eof())
            return "<open>";
    std::string rest;
    for (int c; (c = stream.get()) >= 0;)
        rest += static_cast<char>(c);
    return rest;
}

} // namespace

TEST(SmtpDataReaderTest, EndOfDataAndDotUnstuffing)
{
    const struct {
        std::string input;
        std::string content;
    } cases[] = {
        {".\r\n", ""},
        {"..\r\n.\r\n", ".\r\n"},
        {"..x\r\n.y\r\n.\r\n", ".x\r\ny\r\n"},
        {"a.\r\n.\r\n", "a.\r\n"},
        {"\r\n.\r\n", "\r\n"},
        {".\r.\r\n.\r\n", "\r.\r\n"},
        {"x\r\n.\r\r\n.\r\n", "x\r\n\r\r\n"},
        // Bare LF and lone CR are content; a dot after them stays.
        {"a\n.\nb\r\n.\r\n", "a\n.\nb\r\n"},
        {"a\r.\rb\r\n.\r\n", "a\r.\rb\r\n"},
        {"a\n..\r\n.\r\n", "a\n..\r\n"},
        // The smuggling sequences never end the data.
        {"a\n.\n", "<open>"},
        {"a\n.\r\n", "<open>"},
        {"a\r.\r", "<open>"},
        {"a\r.\r\n", "<open>"},
        {"a\r\n.\n", "<open>"},
        {"a\r\n.\r", "<open>"},
        {"a\r\n.", "<open>"},
        {"", "<open>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::visible(c.content), test::visible(decode(c.input, 4096))) << test::visible(c.input);
        EXPECT_EQ(test::visible(c.content), test::visible(expected(c.input))) << test::visible(c.input);
    }
    std::string rest;
    EXPECT_EQ("a\\r\\n", test::visible(decode("a\r\n.\r\nQUIT\r\n", 4096, &rest)));
    EXPECT_EQ("QUIT\\r\\n", test::visible(rest));
}

TEST(SmtpDataReaderTest, PiecesRespectTheCapacityAndSkipFindsTheSameEnd)
{
    std::mt19937 random(4711);
    const char alphabet[] = {'\r', '\n', '.', 'a'};
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        const std::size_t length = random() % 40;
        for (std::size_t i = 0; i < length; ++i)
            input += alphabet[random() % 4];
        if (round % 2 == 0)
            input += "\r\n.\r\nREST";
        const std::size_t capacity = 1 + random() % 5;
        std::size_t largest = 0;
        std::string rest;
        const std::string content = decode(input, capacity, &rest, &largest);
        EXPECT_LE(largest, capacity);
        EXPECT_EQ(test::visible(expected(input)), test::visible(content)) << test::visible(input);
        const std::string skippedRest = skipped(input, 1 + random() % 3);
        EXPECT_EQ(test::visible(content == "<open>" ? content : rest), test::visible(skippedRest)) << test::visible(input);
    }
}

TEST(SmtpDataReaderTest, ReadAtTheEndOfInputFails)
{
    const std::string input = "abc";
    io::MemoryDevice device(input);
    io::InputStream stream(device);
    SmtpDataReader reader(stream);
    char buffer[16];
    EXPECT_THROW(reader.read(buffer, sizeof(buffer)), io::IoException);
    EXPECT_TRUE(reader.eof());
}
