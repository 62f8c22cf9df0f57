/*
 * Exercises the input_shims parsing combinators over an InputStream on a MemoryDevice. They cover
 * number and text terminals, binary readers, choices, repetition, lists, and the peek and tryparse
 * helpers. parse returns the count of bytes consumed. failure reports the message of one chosen
 * exception class, so each check names both the class thrown and its text. The tests separate
 * MatchFailed, which an enclosing choice may answer, from plain ParseFailed, which it may not.
 * They also record how far the stream had moved when each failure was raised.
 */
#include "libio/InputShims.h"
#include "libio/MemoryDevice.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::io;
using namespace tamrix::io::input_shims;

namespace {

// Runs the shim over the text and returns the message of what it threw, or
// "" when it succeeded; consumed receives the bytes it consumed.
template <class E = ParseFailed>
std::string failure(const std::string& text, const input_shim& shim, std::int64_t* consumed = nullptr)
{
    MemoryDevice device(text);
    InputStream stream(device);
    std::string message;
    // Only E is caught, so any other exception type escapes and fails the test. Picking E
    // therefore asserts the class as well as the message.
    try {
        shim.parse(stream);
    } catch (const E& e) {
        message = e.message();
    }
    // tell() is read even after a throw, showing how far the shim got before it failed.
    if (consumed)
        *consumed = stream.tell();
    return message;
}

// A shim that matches without consuming anything.
class empty_shim : public input_shim {
public:
    // calls is mutable because parse is const. It counts how often a repetition invoked the shim.
    void parse(InputStream&) const override { ++calls; }
    mutable int calls = 0;
};

} // namespace

TEST(InputShimsTest, IntegerBasesAndRanges)
{
    int i = 0;
    // Base 10 stops at the first non-digit, so "12ab" consumes two bytes.
    EXPECT_EQ(parse("12ab", integer<int>(i, 10)), 2u);
    EXPECT_EQ(i, 12);

    const struct {
        const char* text;
        unsigned long value;
    } based[] = {{"0x1F", 31}, {"017", 15}, {"0", 0}, {"0b101", 5}, {"Zz", 35 * 36 + 35}};
    for (const auto& c : based) {
        unsigned long value = 99;
        parse(c.text, integer<unsigned long>(value, c.text[0] == 'Z' ? 36 : 0));
        EXPECT_EQ(value, c.value) << c.text;
    }

    unsigned long ul = 7;
    std::int64_t consumed = 0;
    // "0x" with no hex digit after it is a MatchFailed, yet both prefix bytes stay consumed.
    EXPECT_EQ(failure<MatchFailed>("0x", integer<unsigned long>(ul, 0), &consumed), "Number expected");
    EXPECT_EQ(consumed, 2);
    // This value is one above the largest 64-bit unsigned value, which the next line accepts.
    EXPECT_EQ(failure("18446744073709551616", integer<unsigned long>(ul)), "Number overflow");
    EXPECT_EQ(failure("18446744073709551615", integer<unsigned long>(ul)), "");
    EXPECT_EQ(ul, 18446744073709551615ul);

    // The minimum int parses even though its magnitude, written as a positive number, does not fit
    // in int.
    EXPECT_EQ(failure("-2147483648", integer<int>(i)), "");
    EXPECT_EQ(i, -2147483648);
    i = 5;
    EXPECT_EQ(failure("2147483648", integer<int>(i)), "Number overflow");
    EXPECT_EQ(failure("-2147483649", integer<int>(i)), "Number overflow");
    EXPECT_EQ(i, 5); // written only when it fits
    EXPECT_EQ(failure("+7", integer<int>(i)), "");
    EXPECT_EQ(i, 7);
    // A sign must be followed directly by a digit.
    EXPECT_EQ(failure<MatchFailed>("- 1", integer<int>(i)), "Number expected");

    long l = 0;
    EXPECT_EQ(failure("-9223372036854775808", integer<long>(l)), "");
    EXPECT_EQ(l, INT64_MIN);
    EXPECT_EQ(failure("9223372036854775808", integer<long>(l)), "Number overflow");
    unsigned char uc = 0;
    // 256 overflows unsigned char, while -128 fits signed char exactly.
    EXPECT_EQ(failure("256", integer<unsigned char>(uc)), "Number overflow");
    signed char sc = 0;
    EXPECT_EQ(failure("-128", integer<signed char>(sc)), "");
    EXPECT_EQ(sc, -128);
    // Base 1 is rejected by an assertion, not by a parse failure.
    EXPECT_THROW(parse("1", integer<int>(i, 1)), debug::AssertionFailed);
}

TEST(InputShimsTest, Lines)
{
    const std::string text = "abc";
    MemoryDevice device(text);
    InputStream stream(device);
    std::string target;
    // The last line may end at end of input without a line feed. Reading again at end of input is
    // a plain ParseFailed, so no enclosing choice can recover from it.
    stream >> line(target, io::UNBOUNDED);
    EXPECT_EQ(target, "abc");
    try {
        stream >> line(target, io::UNBOUNDED);
        ADD_FAILURE();
    } catch (const MatchFailed&) {
        ADD_FAILURE() << "must not be recoverable";
    } catch (const ParseFailed& e) {
        EXPECT_EQ(e.message(), "Premature EOF");
    }

    // "\r\n", a lone "\n" and a lone "\r" each end one line. "x\r" gives "x", and "y" ends at end
    // of input, giving the four strings below.
    const std::string crlf = "\r\n\nx\ry";
    MemoryDevice device2(crlf);
    InputStream lines(device2);
    std::vector<std::string> got(4);
    for (auto& l : got)
        lines >> line(l, io::UNBOUNDED);
    EXPECT_EQ(got, (std::vector<std::string>{"", "", "x", "y"}));

    // With a limit of 3, "abc" fits and "abcd" does not; the line feed does not count toward the
    // limit.
    EXPECT_EQ(failure<SizeExceeded>("abcd\n", line(target, 3)), "Size limit exceeded: line");
    EXPECT_EQ(failure("abc\n", line(target, 3)), "");
    // 0 is a maximum like any other, not "no maximum".
    EXPECT_EQ(failure<SizeExceeded>("a\n", line(target, 0)), "Size limit exceeded: line");
    EXPECT_EQ(failure("\n", line(target, 0)), "");
}

TEST(InputShimsTest, Sequences)
{
    std::string target;
    std::int64_t consumed = 0;
    // The fourth letter is consumed before the limit error, so consumed is 4, not 3.
    EXPECT_EQ(failure<SizeExceeded>("abcd", sequence_of(target, "a-z", 1, 3), &consumed),
              "Size limit exceeded: Sequence");
    EXPECT_EQ(consumed, 4);
    // Only one letter comes before "1" against a minimum of 2, which is an ordinary mismatch.
    EXPECT_EQ(failure<MatchFailed>("a1", sequence_of(target, "a-z", 2, io::UNBOUNDED)), "Sequence expected");

    // A letter and a minus sign: the two characters, not a range.
    EXPECT_EQ(parse("a-b", sequence_of(target, "a-", 1, io::UNBOUNDED)), 2u);
    EXPECT_EQ(target, "a-");
    // With "-" first in the set, both "-" and "a" are members, so reading stops at "x" after 3
    // bytes.
    EXPECT_EQ(parse("-a-x", sequence_of(target, "-a", 1, io::UNBOUNDED)), 3u);
    EXPECT_EQ(parse("hello world", sequence_not_of(target, " ", 1, io::UNBOUNDED)), 5u);
    EXPECT_EQ(target, "hello");
    // Bytes above 0x7f lie outside a-z, so both are taken and reading stops at "z".
    EXPECT_EQ(parse("\xff\x80z", sequence_not_of(target, "a-z", 1, io::UNBOUNDED)), 2u);
    EXPECT_EQ(parse("", sequence_of(target, "a", 0, io::UNBOUNDED)), 0u);
    // With a maximum of 0, any matching byte exceeds the limit.
    EXPECT_EQ(failure<SizeExceeded>("a", sequence_of(target, "a", 0, 0)), "Size limit exceeded: Sequence");

    const std::string words = "  one\ttwo";
    MemoryDevice device(words);
    InputStream stream(device);
    std::string a, b;
    // Extraction into std::string skips leading whitespace, including a tab, and reads one word.
    // With nothing left, the third read is a MatchFailed.
    stream >> a >> b;
    EXPECT_EQ(a, "one");
    EXPECT_EQ(b, "two");
    EXPECT_THROW(stream >> a, MatchFailed);
}

TEST(InputShimsTest, LiteralsAndTerminals)
{
    std::int64_t consumed = 0;
    // The mismatch is at the third byte, so two bytes stay consumed.
    EXPECT_EQ(failure<MatchFailed>("abd", literal("abc"), &consumed), "abc expected");
    EXPECT_EQ(consumed, 2);
    std::string seen;
    // caseliteral matches regardless of case and stores the text as it appeared in the input.
    EXPECT_EQ(parse("MaIl FROM", caseliteral("mail", seen)), 4u);
    EXPECT_EQ(seen, "MaIl");
    EXPECT_EQ(failure<MatchFailed>("x", fail("Something")), "Something expected");
    EXPECT_EQ(failure<MatchFailed>("x", eof), "EOF expected");
    // boundary fails before the letter "a" but succeeds before "-".
    EXPECT_EQ(failure<MatchFailed>("a", boundary), "Boundary expected");
    EXPECT_EQ(failure("-", boundary), "");
    // Space, tab, CR, LF, VT and FF are six bytes, and skipping stops at "x".
    EXPECT_EQ(parse(" \t\r\n\v\fx", skip_ws), 6u);

    char c = 0;
    const std::string one = "q";
    MemoryDevice device(one);
    InputStream stream(device);
    // Each >> into char reads one byte. At end of input it throws MatchFailed "Character
    // expected".
    stream >> c;
    EXPECT_EQ(c, 'q');
    try {
        stream >> c;
        ADD_FAILURE();
    } catch (const MatchFailed& e) {
        EXPECT_EQ(e.message(), "Character expected");
    }
}

TEST(InputShimsTest, BinaryTerminals)
{
    std::uint32_t u32 = 0;
    // be reads the most significant byte first and le the least significant first.
    EXPECT_EQ(parse("\x01\x02\x03\x04", be<std::uint32_t>(u32)), 4u);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(parse("\x01\x02\x03\x04", le<std::uint32_t>(u32)), 4u);
    EXPECT_EQ(u32, 0x04030201u);
    std::int32_t s32 = 0;
    parse(std::string("\xff\xff\xff\xfe", 4), be<std::int32_t>(s32));
    // 0xfffffffe as a signed 32-bit value is -2.
    EXPECT_EQ(s32, -2);
    std::uint16_t u16 = 0;
    EXPECT_EQ(failure("\x12", be<std::uint16_t>(u16)), "Premature EOF");
    // Only one of two bytes was available. The exception is ParseFailed, and the target keeps the
    // partial value 0x12.
    EXPECT_EQ(u16, 0x12);

    const std::string text(600, 'z');
    char buffer[600];
    EXPECT_EQ(parse(text, bytes(buffer, sizeof(buffer))), 600u);
    // Asking for 601 bytes, or skipping 601, from 600 available fails with Premature EOF.
    EXPECT_EQ(failure(text, bytes(buffer, 601)), "Premature EOF");
    EXPECT_EQ(parse(text, skip(599)), 599u);
    EXPECT_EQ(failure(text, skip(601)), "Premature EOF");
}

TEST(InputShimsTest, Choices)
{
    const literal ab("ab"), ac("ac"), x("x");
    EXPECT_EQ(parse("ac", alternate(ab, ac)), 2u);
    // When both alternatives fail, the message is that of the last one tried.
    EXPECT_EQ(failure<MatchFailed>("ad", alternate(ab, ac)), "ac expected");
    EXPECT_EQ(parse("ab", sequential(literal("a"), literal("b"))), 2u);

    // A commit point inside a choice: no second alternative.
    const commit committed(x);
    try {
        // commit turns the failure of x into ParseFailed, so alternate never tries literal("y").
        parse("y", alternate(committed, literal("y")));
        ADD_FAILURE();
    } catch (const MatchFailed&) {
        ADD_FAILURE() << "must arrive as ParseFailed";
    } catch (const ParseFailed& e) {
        EXPECT_EQ(e.message(), "x expected");
    }

    // verbose keeps the class: still answered by an enclosing choice.
    const verbose described(eof, "parsing of e-mail addresses");
    // verbose puts the description and ": " in front of the inner message.
    EXPECT_EQ(failure<MatchFailed>("z", described), "parsing of e-mail addresses: EOF expected");
    EXPECT_EQ(parse("z", alternate(described, literal("z"))), 1u);

    // optional matches at most once, so the second "ab" is left.
    EXPECT_EQ(parse("abab", optional(ab)), 2u);
    EXPECT_EQ(parse("x", optional(ab)), 0u);
    // kleene matches zero or more times. repeat needs at least one match and otherwise fails as
    // its shim did.
    EXPECT_EQ(parse("ababa", kleene(ab)), 4u);
    EXPECT_EQ(parse("", kleene(ab)), 0u);
    EXPECT_EQ(parse("ababa", repeat(ab)), 4u);
    EXPECT_EQ(failure<MatchFailed>("a", repeat(ab)), "ab expected");
}

TEST(InputShimsTest, RepetitionsOfEmptyMatchesEnd)
{
    const empty_shim empty;
    // kleene stops after a match that consumed nothing; one call proves that it does not loop.
    EXPECT_EQ(parse("abc", kleene(empty)), 0u);
    EXPECT_EQ(empty.calls, 1);
    EXPECT_EQ(parse("abc", repeat(empty)), 0u);

    std::vector<std::string> words;
    auto makeEmpty = [](std::string&) { return null_shim(); };
    // The unary + turns the captureless lambda into a function pointer. A list of elements that
    // consume nothing stops after one element, leaving one empty word.
    EXPECT_EQ(parse("abc", list_shim(words, +makeEmpty, null)), 0u);
    EXPECT_EQ(words.size(), 1u);
}

namespace {

sequence_of letter(std::string& target)
{
    // Gives each list element a one-letter shim that writes into that element's string.
    return sequence_of(target, "a-z", 1, 1);
}

} // namespace

TEST(InputShimsTest, Lists)
{
    std::list<std::string> items{"stale"};
    const literal comma(",");
    // "stale" is gone, so the container is cleared first. The trailing comma, with no letter after
    // it, is not consumed, giving 3.
    EXPECT_EQ(parse("a,b,", list_shim(items, &letter, comma)), 3u);
    EXPECT_EQ(items, (std::list<std::string>{"a", "b"}));
    EXPECT_EQ(parse("", list_shim(items, &letter, comma)), 0u);
    EXPECT_TRUE(items.empty());

    std::vector<std::string> vector;
    // The explicit template arguments select std::vector as the container. The comma before "7" is
    // not consumed.
    EXPECT_EQ(parse("x,y,7", list_shim<sequence_of (*)(std::string&), std::string,
                                        std::vector<std::string>>(vector, &letter, comma)),
              3u);
    EXPECT_EQ(vector, (std::vector<std::string>{"x", "y"}));
}

TEST(InputShimsTest, PeekAndTryparse)
{
    const std::string text = "abc";
    MemoryDevice device(text);
    InputStream stream(device);
    // A failed tryparse returns false and leaves the position at 0.
    EXPECT_FALSE(tryparse(stream, literal("abd")));
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_TRUE(peek(stream, literal("ab")));
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_FALSE(peek(stream, literal("b")));
    EXPECT_TRUE(tryparse(stream, literal("ab")));
    EXPECT_EQ(stream.tell(), 2);
    std::string l;
    // "c" matches, but line then meets end of input. That ParseFailed escapes peek rather than
    // becoming false, and the position is still back at 2.
    EXPECT_THROW(peek(stream, sequential(literal("c"), line(l, io::UNBOUNDED))), ParseFailed);
    EXPECT_EQ(stream.tell(), 2);
}

TEST(InputShimsTest, PeekAndTryparseNeverReturnWithTheStreamMoved)
{
    // A mismatch far past the rewind history: the position cannot be
    // restored, and that is said, not hidden behind a false.
    const std::string text = std::string(40, 'a') + "b";
    const literal longer(std::string(40, 'a') + "c");
    for (bool viaPeek : {true, false}) {
        MemoryDevice device(text);
        // With these sizes the mismatch at the 41st byte lies further back than the stream can
        // rewind, so both helpers throw RewindFailed.
        InputStream stream(device, 4, 8);
        EXPECT_THROW(viaPeek ? peek(stream, longer) : tryparse(stream, longer), RewindFailed);
    }
    // A match that consumed more than the history: peek cannot go back either.
    MemoryDevice device(text);
    InputStream stream(device, 4, 8);
    // peek rewinds even after a success, so consuming 40 bytes fails the same way.
    EXPECT_THROW(peek(stream, literal(std::string(40, 'a'))), RewindFailed);
    // Within the history both keep their promise.
    MemoryDevice device2(text);
    InputStream stream2(device2, 4, 8);
    // "aab" fails at the third byte, within reach, so the position returns to 0.
    EXPECT_FALSE(tryparse(stream2, literal("aab")));
    EXPECT_EQ(stream2.tell(), 0);
}
