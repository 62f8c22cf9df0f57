/*
 * Checks the fixed_string shim, which reads an exact byte count from an InputStream into a string.
 * The target's old content is replaced and NUL bytes are kept. The stream stops exactly at the
 * requested length. Input that ends first raises ParseFailed only after the available bytes were
 * consumed.
 */
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::io;
using namespace tamrix::io::input_shims;

TEST(FixedStringTest, ReadsExactlyTheLengthIntoTheClearedTarget)
{
    // Longer than one internal chunk, with NUL bytes, and something left over.
    std::string text(5000, 'x');
    // The NUL at offset 17 shows that the copy is byte-counted and does not end at a terminator.
    text[17] = '\0';
    text += "rest";
    MemoryDevice device(text);
    InputStream stream(device, 64);
    std::string target = "old content";
    stream >> fixed_string(target, 5000);
    EXPECT_EQ(target, text.substr(0, 5000));
    EXPECT_EQ(stream.tell(), 5000);

    // A zero length still clears the target and consumes nothing, so tell() stays at 5000.
    stream >> fixed_string(target, 0);
    EXPECT_EQ(target, "");
    EXPECT_EQ(stream.tell(), 5000);
}

TEST(FixedStringTest, EndOfInputFirstIsPrematureEof)
{
    const std::string text = "abc";
    MemoryDevice device(text);
    InputStream stream(device);
    std::string target;
    std::string message;
    try {
        // A huge announced length must not be reserved up front.
        stream >> fixed_string(target, 0xffffffffffull);
    } catch (const ParseFailed& e) {
        message = e.message();
    }
    EXPECT_EQ(message, "Premature EOF");
    // Position 3 shows that all three available bytes were consumed before the end of input was
    // reported.
    EXPECT_EQ(stream.tell(), 3);
}
