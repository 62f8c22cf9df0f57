/*
 * Tests SerializableStruct records built from the Wire.h helpers. A record is a be32 body length
 * followed by members; each member is a be32 tag and a value that carries its own length. Each
 * class declares its members once in enregisterAll(), with an optional size limit per tag, and
 * every object of the class shares that registration. The tests cover several behaviours: empty
 * members are left out and members are written in tag order; unknown tags are skipped; reads are
 * bounded by member and body limits; element memory is capped by a budget derived from the read
 * limit; copies write their own members; and records have a debug dump.
 */
#include "libsvproto/tests/Wire.h"

#include "libdebug/tests/MessageOf.h"
#include "libsvproto/CounterState.h"
#include "libsvproto/ElementBudget.h"
#include "libsvproto/MailAddress.h"
#include "libsvproto/SerializableStruct.h"

#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace svproto {
namespace {

using namespace test;

// A record of a few members of different kinds, nested once.
class Inner : public SerializableStruct {
public:
    std::string text;

protected:
    // The third argument caps the text at 3 bytes, so "abcd" under tag 1 is refused.
    void enregisterAll() override { enregister(1, text, 3); }
};

class Sample : public SerializableStruct {
public:
    std::uint32_t number = 0;
    std::string name;
    Inner inner;
    std::list<Inner> inners;
    CounterState counter;

protected:
    // The tags are registered out of order on purpose; writes come out in ascending tag order
    // regardless.
    void enregisterAll() override
    {
        enregister(710, number);
        enregister(2, name);
        enregister(30, inner);
        enregister(40, inners);
        enregister(514, counter);
    }
};

class Twice : public SerializableStruct {
public:
    std::uint32_t a = 0;
    std::uint32_t b = 0;

protected:
    // Two members under one tag, which registration refuses with an assertion.
    void enregisterAll() override
    {
        enregister(1, a);
        enregister(1, b);
    }
};

class Nest : public SerializableStruct {
public:
    std::list<Sample> samples;

protected:
    // Lists of Samples nested under tag 50 test whether nested elements share one memory budget.
    void enregisterAll() override { enregister(50, samples); }
};

// Counts how often its members are registered.
class Counted : public SerializableStruct {
public:
    // Atomic, because the first objects of the class may register on several threads at once.
    static std::atomic<int> registrations;
    std::uint32_t number = 0;
    std::string name;

protected:
    void enregisterAll() override
    {
        ++registrations;
        enregister(1, number);
        enregister(2, name, 8);
    }
};

std::atomic<int> Counted::registrations{0};

// A list of n empty records in its wire form.
std::string emptyRecords(std::uint32_t n)
{
    std::string elements;
    for (std::uint32_t i = 0; i < n; ++i)
        elements += be32(0);
    return be32(static_cast<std::uint32_t>(4 + elements.size())) + be32(n) + elements;
}

TEST(RecordTest, EmptyMembersAreNotWritten)
{
    Sample sample;
    EXPECT_TRUE(sample.empty());
    // With every member empty, only the zero body length is written.
    EXPECT_EQ(write(sample), be32(0));
    sample.number = 5;
    // The body is tag 710, value length 4 and value 5, which makes 12 bytes; size() reports the
    // body without its own 4-byte header.
    EXPECT_EQ(write(sample), be32(12) + be32(710) + be32(4) + be32(5));
    EXPECT_EQ(sample.size(), 12u);

    sample.name = "n";
    sample.inner.text = "ab";
    // Ordered 2, 30, 710 by tag even though 710 was registered first; the empty list and counter
    // are left out.
    const std::string expected = record(member(2, str("n")) + member(30, record(member(1, str("ab")))) +
                                        member(710, u32(5)));
    EXPECT_EQ(write(sample), expected);

    Sample readBack;
    // Set beforehand to show that a read clears the whole record before filling it.
    readBack.counter.count = 9;
    EXPECT_EQ(read(readBack, expected), "");
    EXPECT_EQ(readBack.number, 5u);
    EXPECT_EQ(readBack.name, "n");
    EXPECT_EQ(readBack.inner.text, "ab");
    EXPECT_TRUE(readBack.counter.empty()) << "a read starts from the cleared record";
    EXPECT_EQ(read(readBack, be32(0)), "");
    EXPECT_TRUE(readBack.empty());
}

TEST(RecordTest, UnknownTagsAreSkippedAndOrderIsFree)
{
    Sample sample;
    const std::string body = member(710, u32(5)) + member(99, str(std::string(300, 'z'))) + member(2, str("n"));
    std::int64_t consumed = 0;
    // A limit of 0 means unbounded; the trailing "after" must be left unread.
    EXPECT_EQ(read(sample, record(body) + "after", 0, &consumed), "");
    EXPECT_EQ(consumed, static_cast<std::int64_t>(4 + body.size()));
    EXPECT_EQ(sample.number, 5u);
    EXPECT_EQ(sample.name, "n");

    // A repeated tag: the later one wins.
    EXPECT_EQ(read(sample, record(member(710, u32(1)) + member(710, u32(2)))), "");
    EXPECT_EQ(sample.number, 2u);
    // An unknown member whose bytes are missing.
    EXPECT_EQ(read(sample, record(member(99, be32(10) + "abc"))), "Premature EOF");
}

TEST(RecordTest, MemberLimitsAndTheBodyLimit)
{
    Sample sample;
    EXPECT_EQ(read(sample, record(member(30, record(member(1, str("abcd")))))), "Size limit exceeded");

    // member adds a 4-byte tag and str adds a 4-byte length, so 93 characters make a 101-byte
    // body.
    std::string body = member(2, str(std::string(101 - 8, 'x')));
    ASSERT_EQ(body.size(), 101u);
    std::int64_t consumed = 0;
    // A 100-byte limit refuses the 101-byte body right after its header; 101 and 0 (unbounded)
    // accept it.
    EXPECT_EQ(read(sample, record(body), 100, &consumed), "Size limit exceeded");
    EXPECT_EQ(consumed, 4) << "refused before any member is read";
    EXPECT_EQ(read(sample, record(body), 101), "");
    EXPECT_EQ(read(sample, record(body), 0), "");

    // With a limit no member reads past the body: a string that claims more
    // than the body holds ends at the body.
    const std::string overrun = be32(8) + be32(2) + be32(200) + std::string(200, 'y');
    EXPECT_EQ(read(sample, overrun, 1000, &consumed), "Premature EOF");
    // 4 bytes of header, 4 of tag and 4 of the string's length: the string gets no bytes because
    // the 8-byte body is used up.
    EXPECT_EQ(consumed, 12);
}

TEST(RecordTest, CountersAsMembers)
{
    Sample sample;
    // 0x0205 is 517, so the member holds a count of 3 followed by a state of 517, 8 bytes in all.
    sample.counter = CounterState(3, 0x0205);
    EXPECT_EQ(write(sample), be32(16) + be32(514) + be32(8) + be32(3) + be32(517));
    EXPECT_EQ(dumpOf(sample.counter), "517 (seen 3 times)");

    // A 4-byte member carries only the count, so the state reads as 0.
    EXPECT_EQ(read(sample, record(member(514, be32(4) + be32(3)))), "");
    EXPECT_EQ(sample.counter.count, 3u);
    EXPECT_EQ(sample.counter.state, 0u);
    // A zero-length counter member reads as an empty counter, and the read carries on to tag 710.
    EXPECT_EQ(read(sample, record(member(514, be32(0)) + member(710, u32(1)))), "");
    EXPECT_TRUE(sample.counter.empty());
    EXPECT_EQ(sample.number, 1u);
    // Announced bytes beyond the two numbers are skipped, so the record
    // stays in step.
    EXPECT_EQ(read(sample, record(member(514, be32(12) + be32(3) + be32(4) + be32(0xdead)) + member(710, u32(6)))),
              "");
    EXPECT_EQ(sample.counter.state, 4u);
    EXPECT_EQ(sample.number, 6u);
}

TEST(RecordTest, CopiesRegisterTheirOwnMembers)
{
    Sample original;
    original.number = 1;
    // .
    original.size();  // registers the original
    Sample copy(original);
    copy.number = 2;
    EXPECT_EQ(write(copy), be32(12) + be32(710) + be32(4) + be32(2));
    EXPECT_EQ(write(original), be32(12) + be32(710) + be32(4) + be32(1));

    Sample assigned;
    assigned.size();
    assigned = copy;
    copy.number = 3;
    EXPECT_EQ(write(assigned), be32(12) + be32(710) + be32(4) + be32(2));

    // List elements are copies too.
    Inner element;
    element.text = "e";
    original.inners.push_back(element);
    original.inners.push_back(element);
    original.inners.back().text = "f";
    // Each element is a 4-byte length plus a 4-byte tag plus str("e") (5 bytes), 13 bytes in all;
    // with the 4-byte count the list comes to 30.
    EXPECT_EQ(write(original.inners), be32(4 + 13 + 13) + be32(2) + record(member(1, str("e"))) +
                                          record(member(1, str("f"))));
}

TEST(RecordTest, RegisteringATagTwiceIsAnAssertion)
{
    Twice twice;
    EXPECT_EQ(debug::test::assertionOf([&] { twice.size(); }),
              "Assertion 'm_members.find(type) == m_members.end()' failed");
}

TEST(RecordTest, MembersAreRegisteredOncePerClass)
{
    // The first objects of the class are used on several threads at once.
    std::vector<std::string> written(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < written.size(); ++i)
        threads.emplace_back([i, &written] {
            Counted counted;
            counted.number = static_cast<std::uint32_t>(i);
            written[i] = write(counted);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i], i == 0 ? be32(0) : record(member(1, u32(static_cast<std::uint32_t>(i)))));
    // Four concurrent first uses still run enregisterAll() only once.
    EXPECT_EQ(Counted::registrations, 1);

    // Many objects later, every one of them reads and writes its own members
    // through the one registry.
    std::list<Counted> many;
    std::string elements;
    for (std::uint32_t i = 0; i < 1000; ++i)
        elements += record(member(1, u32(i)) + member(2, str("n")));
    EXPECT_EQ(read(many, be32(static_cast<std::uint32_t>(4 + elements.size())) + be32(1000) + elements), "");
    ASSERT_EQ(many.size(), 1000u);
    EXPECT_EQ(many.back().number, 999u);
    EXPECT_EQ(many.back().name, "n");
    // "123456789" is 9 bytes against the 8-byte limit registered for tag 2, and that limit holds
    // for every object of the class.
    EXPECT_EQ(read(many.front(), record(member(2, str("123456789")))), "Size limit exceeded")
        << "the limit registered with the tag";
    EXPECT_EQ(Counted::registrations, 1);
}

TEST(RecordTest, ElementsOfABoundedReadStayWithinAMemoryBudget)
{
    // Empty records take 4 bytes each on the wire and far more in memory.
    const std::string body = member(40, emptyRecords(1000));
    // Each element is charged its object size plus a list node overhead.
    const std::uint64_t memory = 1000 * (sizeof(Inner) + ElementBudget::NODE_BYTES);
    const std::uint64_t enough =
        (memory + SerializableStruct::ELEMENT_MEMORY_FACTOR - 1) / SerializableStruct::ELEMENT_MEMORY_FACTOR;
    ASSERT_LT(body.size(), enough - 1) << "the body itself is within every limit tried";

    Sample sample;
    // The body fits under enough - 1, so the refusal comes from the element budget alone.
    EXPECT_EQ(read(sample, record(body), enough - 1), "Size limit exceeded");
    EXPECT_EQ(read(sample, record(body), 0), "") << "an unbounded read has no budget, nor one left over";
    EXPECT_EQ(sample.inners.size(), 1000u);
    EXPECT_EQ(read(sample, record(body), enough), "");
    EXPECT_EQ(sample.inners.size(), 1000u);

    // Elements nested in elements draw on the same budget: the same 1000
    // records spread over 10 samples also pay for the samples.
    std::string samples;
    for (int i = 0; i < 10; ++i)
        samples += record(member(40, emptyRecords(100)));
    Nest nest;
    const std::string nested = record(member(50, be32(static_cast<std::uint32_t>(4 + samples.size())) + be32(10) + samples));
    // The same 1000 inner records plus 10 Sample elements exceed a budget sized for the inner
    // records alone.
    EXPECT_EQ(read(nest, nested, enough), "Size limit exceeded");
    EXPECT_EQ(read(nest, nested, 0), "");
    EXPECT_EQ(nest.samples.back().inners.size(), 100u);
}

TEST(RecordTest, DebugText)
{
    Sample sample;
    sample.number = 5;
    sample.inner.text = "ab";
    sample.inners.push_back(Inner());
    // The 46 bytes are member 30 (4 + 14), member 40 (4 + 12) and member 710 (4 + 8). The empty
    // name and counter are left out of the dump as they are from the wire.
    EXPECT_EQ(dumpOf(sample), "{ <length = 46>\n"
                              "  30 = { <length = 10>\n"
                              "    1 = \"ab\" (2 bytes);\n"
                              "  };\n"
                              "  40 = ( <length = 8, elements = 1>\n"
                              "    0: { <length = 0>\n"
                              "    },\n"
                              "  );\n"
                              "  710 = 5;\n"
                              "}");
}

} // namespace
} // namespace svproto
} // namespace tamrix
