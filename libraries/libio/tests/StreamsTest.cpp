/*
 * Tests StringStream and BufferStream, which collect what is written through stream(). size and
 * empty count bytes still buffered as well as those already passed on. str() and data() flush
 * before returning, and clear discards both kinds of bytes.
 */
#include "libio/BufferStream.h"
#include "libio/StringStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tamrix::io;

TEST(StringStreamTest, CountsBufferedBytesAndFlushesOnStr)
{
    StringStream s;
    EXPECT_TRUE(s.empty());
    const std::string text(200, 'x');
    s.stream() << "y";
    EXPECT_FALSE(s.empty());
    s.stream() << text;
    EXPECT_EQ(s.size(), 201u);
    EXPECT_EQ(s.str(), "y" + text);
    EXPECT_EQ(s.size(), 201u);
}

TEST(StringStreamTest, ClearDropsBufferedAndWrittenBytes)
{
    StringStream s;
    s.stream() << std::string(300, 'x'); // more than one buffer reaches the string
    s.stream() << "tail";
    s.clear();
    EXPECT_TRUE(s.empty());
    s.stream() << 'a' << 'b';
    EXPECT_EQ(s.str(), "ab");
    EXPECT_EQ(s.size(), 2u);
}

TEST(BufferStreamTest, DataFlushesAndClearStartsOver)
{
    BufferStream b;
    EXPECT_TRUE(b.empty());
    // data(0) is non-null even when nothing has been written.
    EXPECT_NE(b.data(0), nullptr);
    b.stream() << "abc";
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(std::string(b.data(0), 3), "abc");
    // The argument of data is an offset into the collected bytes.
    EXPECT_EQ(*b.data(2), 'c');

    b.stream() << std::string(200, 'z');
    b.clear();
    b.stream() << "ab";
    EXPECT_EQ(b.size(), 2u);
    EXPECT_EQ(std::string(b.data(0), 2), "ab");
}
