/*
 * Tests the Base64, hex, percent and quoted-printable codecs, Xor and CopyCodec through one-shot
 * convert calls, single consume calls and the random streaming of streamed. step makes one consume
 * call with a fixed output room and reports how much input was taken, what was written and whether
 * the codec said done. failure makes one final call that must throw InvalidCodecInput and records
 * how far the cursors got first. Several tests show that a codec may leave input it cannot yet
 * decide on unconsumed, so the caller must pass it again with the next bytes. One test compares
 * against the coreutils base64 tool.
 */
#include "TestSupport.h"

#include "libcodec/Base64Decoder.h"
#include "libcodec/Base64Encoder.h"
#include "libcodec/CopyCodec.h"
#include "libcodec/HexDecoder.h"
#include "libcodec/HexEncoder.h"
#include "libcodec/InvalidCodecInput.h"
#include "libcodec/PercentDecoder.h"
#include "libcodec/PercentEncoder.h"
#include "libcodec/QuotedPrintableDecoder.h"
#include "libcodec/QuotedPrintableEncoder.h"
#include "libcodec/Xor.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tamrix;
using namespace tamrix::codec;
using testsupport::streamed;

namespace {

// What one consume call did.
struct Step {
    std::size_t consumed;
    std::string output;
    bool done;
};

Step step(Codec& codec, const std::string& input, std::size_t room, bool final)
{
    // The buffer holds room bytes; consume moves both cursors, and the differences give what was
    // taken and what was written.
    std::string buffer(room, '\0');
    const void* in = input.data();
    std::size_t inLength = input.size();
    void* out = &buffer[0];
    std::size_t outLength = room;
    const bool done = codec.consume(&in, &inLength, &out, &outLength, final);
    return {input.size() - inLength, buffer.substr(0, room - outLength), done};
}

// The message of the InvalidCodecInput that one final call throws, with how
// far the cursors got.
struct Failure {
    std::string message;
    std::size_t consumed;
    std::string output;
};

Failure failure(Codec& codec, const std::string& input)
{
    // 256 bytes cover the output of every input given here.
    std::string buffer(256, '\0');
    const void* in = input.data();
    std::size_t inLength = input.size();
    void* out = &buffer[0];
    std::size_t outLength = buffer.size();
    try {
        codec.consume(&in, &inLength, &out, &outLength, true);
    } catch (const InvalidCodecInput& e) {
        // The cursors as the throw left them, so a test can check what was taken and written
        // before the fault.
        return {e.message(), input.size() - inLength, buffer.substr(0, buffer.size() - outLength)};
    }
    // No throw fails the test; the empty Failure then fails the caller's checks too.
    ADD_FAILURE() << "no exception for \"" << input << "\"";
    return {};
}

std::string encode64(const std::string& input, Base64FlagSet flags = Base64FlagSet())
{
    Base64Encoder encoder(flags);
    return convert(encoder, input, 128);
}

std::string decode64(const std::string& input, Base64FlagSet flags = Base64FlagSet())
{
    Base64Decoder decoder(flags);
    return convert(decoder, input, 128);
}

} // namespace

TEST(Base64Test, EncodesRfc4648Vectors)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"ab", "YWI="},
        {"abc", "YWJj"},
    };
    for (const auto& c : cases) {
        // Each vector runs both ways.
        EXPECT_EQ(encode64(c.first), c.second) << c.first;
        EXPECT_EQ(decode64(c.second), c.first) << c.second;
    }
    Base64Encoder encoder;
    // An empty final call is done at once, with no output or padding.
    Step empty = step(encoder, "", 16, true);
    EXPECT_TRUE(empty.done);
    EXPECT_EQ(empty.output, "");
}

TEST(Base64Test, BreaksLinesAfter76Characters)
{
    // 57 bytes are 19 groups of three, which is exactly one 76-character line, with no line end
    // after it.
    const std::string line57(57, 'x');
    const std::string one = encode64(line57);
    EXPECT_EQ(one.size(), 76u);
    EXPECT_EQ(one.find('\r'), std::string::npos);

    const std::string two = encode64(line57 + "y");
    // 58 bytes give that line, a CRLF, then four characters for the last byte, ending in two pads.
    ASSERT_EQ(two.size(), 76u + 2 + 4);
    EXPECT_EQ(two.substr(0, 76), one);
    EXPECT_EQ(two.substr(76, 2), "\r\n");
    EXPECT_EQ(two.substr(80), "==");

    // 100 bytes are 34 groups, the last one partial: 34 × 4 = 136 characters on one line.
    const std::string flat = encode64(std::string(100, 'x'), NO_LINE_BREAKS);
    EXPECT_EQ(flat.size(), 136u);
    EXPECT_EQ(flat.find('\r'), std::string::npos);
}

TEST(Base64Test, EncoderHoldsGroupsUntilFinal)
{
    Base64Encoder encoder;
    Step partial = step(encoder, "abcd", 64, false);
    EXPECT_EQ(partial.consumed, 4u);
    // "abc" gives "YWJj"; the top six bits of "d" already fix "Z", and the rest waits.
    EXPECT_EQ(partial.output, "YWJjZ");
    EXPECT_FALSE(partial.done);
    Step rest = step(encoder, "", 64, true);
    EXPECT_EQ(rest.output, "A==");
    EXPECT_TRUE(rest.done);

    // On a group boundary the encoder is done without a final call.
    encoder.reset();
    EXPECT_TRUE(step(encoder, "abc", 64, false).done);
}

// Cutting input and output room anywhere (down to the 2-byte minimum)
// must not change the line layout.
TEST(Base64Test, StreamingMatchesOneShot)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        const std::string data = testsupport::randomBytes(rng, rng() % 600);
        for (Base64FlagSet flags : {Base64FlagSet(), Base64FlagSet(NO_LINE_BREAKS)}) {
            const std::string expected = encode64(data, flags);
            Base64Encoder encoder(flags);
            // Encoder rooms are 2..10 and decoder rooms 1..9; the default decoder reads both
            // layouts.
            EXPECT_EQ(streamed(encoder, data, rng, 1 + rng() % 100, 2 + rng() % 9), expected);
            Base64Decoder decoder;
            EXPECT_EQ(streamed(decoder, expected, rng, 1 + rng() % 100, 1 + rng() % 9), data);
        }
    }
}

TEST(Base64Test, DecoderFlags)
{
    // A pad in the middle does not end decoding, a missing last pad is accepted, and CRLF passes
    // without flags; a space needs IGNORE_WHITESPACE and other stray bytes need IGNORE_INVALID.
    EXPECT_EQ(decode64("YWI=YWJj"), "ababc");
    EXPECT_EQ(decode64("YWJ"), "ab");
    EXPECT_EQ(decode64("YW\r\nJj"), "abc");
    EXPECT_EQ(decode64("YW Jj", IGNORE_WHITESPACE), "abc");
    EXPECT_EQ(decode64("YW*Jj", IGNORE_INVALID), "abc");
    EXPECT_EQ(decode64("YW\t*Jj", IGNORE_WHITESPACE | IGNORE_INVALID), "abc");

    for (auto flags : {Base64FlagSet(), Base64FlagSet(IGNORE_WHITESPACE)}) {
        // Each input has a byte the flags do not allow: a space with no flags, "*" with only
        // IGNORE_WHITESPACE.
        const std::string input = flags.empty() ? "YWJj YW" : "YWJj*YW";
        Base64Decoder decoder(flags);
        Failure f = failure(decoder, input);
        EXPECT_EQ(f.message, "Invalid base64 encoded data");
        // The whole group before the bad byte was taken and written before the throw.
        EXPECT_EQ(f.consumed, 4u);
        EXPECT_EQ(f.output, "abc");
    }
}

TEST(HexTest, EncodesAndDecodes)
{
    HexEncoder encoder;
    EXPECT_EQ(convert(encoder, std::string("\x0a\xff\x00", 3), 128), "0aff00");

    const std::string bytes("\x0a\xff", 2);
    // Either case decodes alike, and whitespace is allowed between pairs.
    for (const char* text : {"0aFF", "0a ff", " 0A\nfF "}) {
        HexDecoder decoder;
        EXPECT_EQ(convert(decoder, text, 128), bytes) << text;
    }
}

TEST(HexTest, RejectsBrokenPairs)
{
    HexDecoder decoder;
    // A blank inside a pair is refused, after the first pair was already taken and written.
    Failure inside = failure(decoder, "0a0 a");
    EXPECT_EQ(inside.message, "Invalid hex encoded data");
    EXPECT_EQ(inside.consumed, 2u);
    EXPECT_EQ(inside.output, "\x0a");
    EXPECT_EQ(failure(decoder, "0g").message, "Invalid hex encoded data");
    // An odd last digit in final input is refused.
    EXPECT_EQ(failure(decoder, "0a0").message, "Invalid hex encoded data");

    // Without final the odd digit waits for its partner.
    Step odd = step(decoder, "0a0", 16, false);
    // Only the full pair is taken; the caller resends the "0".
    EXPECT_EQ(odd.consumed, 2u);
    EXPECT_EQ(odd.output, "\x0a");
    EXPECT_FALSE(odd.done);
}

TEST(PercentTest, Encodes)
{
    struct Case {
        std::string input;
        PercentCodecFlagSet flags;
        std::string expected;
    };
    // By default "/" and the other listed reserved characters become uppercase escapes, while
    // space, "%" and bytes outside printable ASCII pass unchanged.
    const std::vector<Case> cases = {
        {"a/b c%d", {}, "a%2Fb c%d"},
        {"a b", PLUS_FOR_SPACE, "a+b"},
        {"key=", {}, "key%3D"},
        {":/?#[]@!$&'()*+,;=", {}, "%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
        {std::string("\x01\x80 ", 3), {}, std::string("\x01\x80 ", 3)},
    };
    for (const Case& c : cases) {
        PercentEncoder encoder(c.flags);
        EXPECT_EQ(convert(encoder, c.input, 128), c.expected) << c.input;
    }
    PercentEncoder own(" a", PercentCodecFlagSet());
    // With its own set only space and "a" are escaped, so "/" passes.
    EXPECT_EQ(convert(own, "a b/", 128), "%61%20b/");

    // A pending escape is completed however small the output room is.
    PercentEncoder encoder;
    std::mt19937 rng(1);
    // Input arrives one byte per piece, and output rooms are as small as streamed allows.
    EXPECT_EQ(streamed(encoder, "x=y=", rng, 1, 1), "x%3Dy%3D");
}

TEST(PercentTest, Decodes)
{
    PercentDecoder plain;
    // "+" stays as it is without PLUS_FOR_SPACE; hex digits decode in either case.
    EXPECT_EQ(convert(plain, "%2f%2F+a", 128), "//+a");
    PercentDecoder plus(PLUS_FOR_SPACE);
    EXPECT_EQ(convert(plus, "a+b%20c", 128), "a b c");

    PercentDecoder decoder;
    EXPECT_EQ(failure(decoder, "ab%2").message, "Premature EOF");
    // reset after each failure, so the next input begins from the start state.
    decoder.reset();
    EXPECT_EQ(failure(decoder, "%zz").message, "Invalid hex encoded data");
    decoder.reset();
    Step open = step(decoder, "a%2", 16, false);
    // All three bytes are taken and the "%2" is held by the decoder, unlike the lone digit of the
    // hex decoder; "f" then completes it.
    EXPECT_EQ(open.consumed, 3u);
    EXPECT_FALSE(open.done);
    EXPECT_EQ(step(decoder, "f", 16, true).output, "/");
}

TEST(QuotedPrintableTest, Encodes)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    // Escapes are uppercase; a blank before a line end or at the end of input is escaped; soft
    // breaks leave 72 characters and "=" on a line; a bare LF also starts a new line.
    const std::vector<Case> cases = {
        {"a=b", "a=3Db"},
        {"a \r\n", "a=20\r\n"},
        {"a\t", "a=09"},
        {"a b", "a b"},
        {"\xe9\x7f\x01", "=E9=7F=01"},
        {std::string(100, 'x'), std::string(72, 'x') + "=\r\n" + std::string(28, 'x')},
        {"y\n" + std::string(80, 'x'), "y\n" + std::string(72, 'x') + "=\r\n" + std::string(8, 'x')},
        // Escapes may carry a line to 74 characters before its soft break.
        {std::string(71, 'x') + "==", std::string(71, 'x') + "=3D=\r\n=3D"},
        // A CR LF is one line end: no soft break between its two bytes.
        {std::string(71, 'x') + "\r\nnext", std::string(71, 'x') + "\r\nnext"},
        {std::string(72, 'x') + "\r\nnext", std::string(72, 'x') + "=\r\n\r\nnext"},
        {std::string(71, 'x') + "\rz", std::string(71, 'x') + "\r=\r\nz"},
    };
    for (const Case& c : cases) {
        QuotedPrintableEncoder encoder;
        EXPECT_EQ(convert(encoder, c.input, 128), c.expected) << c.input;
    }

    // A trailing blank waits until it is known what follows it.
    QuotedPrintableEncoder encoder;
    Step blank = step(encoder, "a ", 16, false);
    // Only "a" is taken; the caller passes the blank again before "b", where it is written plain.
    EXPECT_EQ(blank.consumed, 1u);
    EXPECT_FALSE(blank.done);
    EXPECT_EQ(step(encoder, " b", 16, false).output, " b");
    // So does a CR at the end of non-final input, and it is written with its LF.
    QuotedPrintableEncoder crlf;
    const std::string line(71, 'x');
    Step cr = step(crlf, line + "\r", 128, false);
    // The CR stays in the input; resent with its LF, the line end goes out whole, with no soft
    // break after the 71 characters.
    EXPECT_EQ(cr.consumed, 71u);
    EXPECT_EQ(step(crlf, "\r\nz", 128, true).output, "\r\nz");
}

TEST(QuotedPrintableTest, Decodes)
{
    // Soft breaks ending in CRLF or a bare LF vanish, escapes decode in either case, and a lone
    // "=" at the end is dropped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a=\r\nb", "ab"}, {"a=\nb", "ab"}, {"=3d=3D", "=="}, {"x=", "x"}, {"=E9", "\xe9"},
        // Blanks between "=" and the line end still make a soft line break.
        {"a= \t \r\nb", "ab"}, {"a=  \nb", "ab"}, {"x= ", "x"},
        {"a=" + std::string(76, ' ') + "\r\nb", "ab"},
    };
    for (QuotedPrintableMode mode : {STRICT, LENIENT}) {
        for (const auto& c : cases) {
            QuotedPrintableDecoder decoder(mode);
            EXPECT_EQ(convert(decoder, c.first, 128), c.second) << c.first;
        }
    }
    QuotedPrintableDecoder lenient(LENIENT);
    // LENIENT keeps a bad escape as written; STRICT throws after taking only the "a".
    EXPECT_EQ(convert(lenient, "a=ZZ", 128), "a=ZZ");
    QuotedPrintableDecoder strict(STRICT);
    Failure f = failure(strict, "a=ZZ");
    EXPECT_EQ(f.message, "Invalid quoted printable encoded data");
    EXPECT_EQ(f.consumed, 1u);

    // "=" with one byte at the end of final input is no escape: kept
    // literally, or refused, never lost.
    struct Bad {
        std::string input;
        std::size_t consumed;
    };
    // In each input an "=" has neither two hex digits nor a soft break after it: 76 blanks made a
    // soft break above, but 77 do not. consumed counts the bytes before the "=".
    const std::vector<Bad> bad = {
        {"abc=4", 3}, {"abc=\r", 3}, {"a= b", 1}, {"a=\rb", 1},
        {"a=" + std::string(77, ' ') + "\nb", 1},
    };
    for (const Bad& b : bad) {
        QuotedPrintableDecoder keeps(LENIENT);
        EXPECT_EQ(convert(keeps, b.input, 128), b.input);
        QuotedPrintableDecoder refuses(STRICT);
        const Failure refused = failure(refuses, b.input);
        EXPECT_EQ(refused.message, "Invalid quoted printable encoded data") << b.input;
        EXPECT_EQ(refused.consumed, b.consumed) << b.input;
    }

    // An "=" near the end of non-final input waits for its digits.
    Step wait = step(strict, "ab=4", 16, false);
    // "=4" is left for the caller to resend with the rest.
    EXPECT_EQ(wait.consumed, 2u);
    EXPECT_EQ(step(strict, "=41", 16, true).output, "A");
    // And for the end of blanks that may still be a soft line break.
    wait = step(strict, "ab=  ", 16, false);
    EXPECT_EQ(wait.consumed, 2u);
    // The "=", the blanks and the CR stay undecided until the LF arrives, so nothing is taken.
    EXPECT_EQ(step(strict, "=  \r", 16, false).consumed, 0u);
    // With the LF they form a soft break, leaving only "c".
    EXPECT_EQ(step(strict, "=  \r\nc", 16, true).output, "c");
}

TEST(QuotedPrintableTest, RoundTripsStreamedData)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 30; ++round) {
        std::string data = testsupport::randomBytes(rng, rng() % 500);
        // Mostly text, with blanks and line ends where they matter.
        for (char& c : data) {
            const unsigned int r = static_cast<unsigned char>(c);
            // Draws of 0..159 become letters, 160..199 spaces, 200..214 LFs and 215..224 tabs,
            // while 225..255 stay high bytes, so blanks next to line ends are common.
            c = r < 160 ? static_cast<char>('a' + r % 26) : r < 200 ? ' ' : r < 215 ? '\n' : r < 225 ? '\t' : c;
        }
        QuotedPrintableEncoder oneShot;
        const std::string expected = convert(oneShot, data, 128);
        QuotedPrintableEncoder encoder;
        // Encoder rooms are 3..9 and decoder rooms 1..7; both modes must give the data back.
        EXPECT_EQ(streamed(encoder, data, rng, 1 + rng() % 50, 3 + rng() % 7), expected);
        for (QuotedPrintableMode mode : {STRICT, LENIENT}) {
            QuotedPrintableDecoder decoder(mode);
            EXPECT_EQ(streamed(decoder, expected, rng, 1 + rng() % 50, 1 + rng() % 7), data);
        }
    }
}

TEST(XorTest, KeyPositionRunsAcrossCalls)
{
    const unsigned char key[] = {0x12, 0x34};
    const std::string zeros(3, '\0');
    Xor whole(key, 2);
    // Zero bytes xored with the key come out as the key repeated: 12 34 12.
    EXPECT_EQ(convert(whole, zeros, 128), "\x12\x34\x12");

    Xor pieces(key, 2);
    std::string output;
    for (char c : zeros)
        output += step(pieces, std::string(1, c), 1, false).output;
    EXPECT_EQ(output, "\x12\x34\x12");
    pieces.reset();
    EXPECT_EQ(step(pieces, zeros, 8, true).output, "\x12\x34\x12");

    // A zero-length key fails an assertion.
    EXPECT_THROW(Xor(key, 0), debug::AssertionFailed);
}

TEST(CodecTest, ConvertGrowsPastTheHint)
{
    std::mt19937 rng(3);
    const std::string data = testsupport::randomBytes(rng, 1000);
    const std::string encoded = encode64(data);
    // 1000 bytes are 334 groups, or 1336 characters: 17 full 76-character lines, each followed by
    // a CRLF.
    EXPECT_EQ(encoded.size(), 1336u + 2 * 17);
    EXPECT_EQ(decode64(encoded), data);

    CopyCodec copy;
    // A size argument of 1 still yields all 1000 bytes.
    EXPECT_EQ(convert(copy, data, 1), data);
    EXPECT_EQ(streamed(copy, data, rng, 100, 10), data);
}

TEST(CodecTest, HexRoundTripsStreamedData)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        const std::string data = testsupport::randomBytes(rng, rng() % 300);
        HexEncoder encoder;
        // Encoder rooms are 2..6 and decoder rooms 1..5.
        const std::string hex = streamed(encoder, data, rng, 1 + rng() % 40, 2 + rng() % 5);
        EXPECT_EQ(hex, testsupport::toHex(data));
        HexDecoder decoder;
        EXPECT_EQ(streamed(decoder, hex, rng, 1 + rng() % 40, 1 + rng() % 5), data);
    }
}

TEST(Base64ToolTest, AgreesWithCoreutils)
{
    testsupport::TempDir dir;
    std::mt19937 rng(23);
    // Sizes around 57, the input of one full line, each plus 0..2 random bytes, and the empty
    // case.
    for (std::size_t size : {0u, 1u, 56u, 57u, 58u, 114u, 4000u}) {
        const std::string data = testsupport::randomBytes(rng, size + rng() % 3);
        dir.write("data", data);
        ASSERT_EQ(dir.run("base64 -w 76 data > lines && base64 -w 0 data > flat"), 0);
        std::string lines = dir.read("lines");
        std::string flat = dir.read("flat");
        // coreutils ends lines with LF, and the last one too.
        std::string expected;
        for (char c : lines)
            expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
        // Drop the last CRLF, which the encoder does not write; empty output has none to drop.
        if (!expected.empty())
            expected.resize(expected.size() - 2);

        Base64Encoder encoder;
        EXPECT_EQ(streamed(encoder, data, rng, 1 + rng() % 64, 2 + rng() % 80), expected);
        Base64Encoder flatEncoder(NO_LINE_BREAKS);
        EXPECT_EQ(streamed(flatEncoder, data, rng, 1 + rng() % 64, 2 + rng() % 80), flat);
        Base64Decoder decoder;
        // The decoder gets the LF line ends of the tool, the final one included.
        EXPECT_EQ(streamed(decoder, lines, rng, 1 + rng() % 64, 1 + rng() % 80), data);
    }
}
