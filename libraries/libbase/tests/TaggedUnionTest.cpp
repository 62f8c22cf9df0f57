/*
 * Tests the tagged union over two alternatives: Request with tag 1 and Response with tag 102. A
 * union holds one alternative and reports its tag. Copies are deep, and a move leaves the source
 * empty. get and type throw assertion failures on the wrong alternative or on an empty union.
 * Response counts its live instances, so each capsule must be freed exactly once.
 */
#include "libbase/TaggedUnion.h"

#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace tamrix;

namespace {

struct Request {
    std::string name;
};

// Counts live objects, so that leaks and double deletes show.
struct Response {
    // Raised by both constructors and lowered by the destructor, so it counts every Response still
    // alive, temporaries and copies included.
    static int alive;
    explicit Response(std::vector<int> codes) : codes(std::move(codes)) { ++alive; }
    Response(const Response& other) : codes(other.codes) { ++alive; }
    ~Response() { --alive; }
    std::vector<int> codes;
};
int Response::alive = 0;

using Traits = base::TaggedUnionTraits<base::TaggedAlternative<Request, 1>, base::TaggedAlternative<Response, 102>>;
using Packet = base::TaggedUnion<Traits>;

using debug::test::assertionOf;

} // namespace

TEST(TaggedUnionTest, HoldsTheAlternativeWithItsTag)
{
    // type() reports the tag that the traits give the held alternative.
    Packet request(Request{"helo"});
    EXPECT_EQ(request.type(), 1);
    EXPECT_EQ(request.get<Request>().name, "helo");

    const Packet response(Response({250, 354}));
    EXPECT_EQ(response.type(), 102);
    EXPECT_EQ(response.get<Response>().codes, std::vector<int>({250, 354}));
}

TEST(TaggedUnionTest, CopiesAreDeep)
{
    Packet source(Request{"original"});
    // Changing the copy must leave the source's name alone.
    Packet copy(source);
    copy.get<Request>().name = "changed";
    EXPECT_EQ(source.get<Request>().name, "original");

    Packet assigned(Response({1}));
    assigned = source;
    assigned.get<Request>().name = "assigned";
    EXPECT_EQ(source.get<Request>().name, "original");
    EXPECT_EQ(assigned.type(), 1);

    // Assigned to itself through a second name.
    const Packet& same = source;
    // Self-assignment must keep the value rather than free it first.
    source = same;
    EXPECT_EQ(source.get<Request>().name, "original");
}

TEST(TaggedUnionTest, CapsulesAreDeletedExactlyOnce)
{
    {
        Packet a(Response({1}));
        Packet b(a);
        Packet c(Request{"x"});
        c = b;
        Packet d(std::move(a));
        c.swap(d);
        EXPECT_EQ(c.type(), 102);
        // b, c and d each hold one Response. c holds a copy of b, and d took a's capsule by the
        // move. The count of 3 shows that neither the move nor the swap made a copy.
        EXPECT_EQ(Response::alive, 3);
        c = Packet(Request{"y"});
        // Assigning a Request frees c's Response.
        EXPECT_EQ(Response::alive, 2);
    }
    EXPECT_EQ(Response::alive, 0);
}

TEST(TaggedUnionTest, WrongOrMissingAlternativeIsRefused)
{
    Packet packet(Request{"x"});
    EXPECT_EQ(assertionOf([&] { packet.get<Response>(); }),
              "Assertion 'm_capsule != 0 && m_capsule->tag() == traits::template tag<T>::value' failed");

    Packet moved(std::move(packet));
    EXPECT_EQ(moved.type(), 1);
    // The moved-from union is empty, so type() trips its non-null check.
    EXPECT_EQ(assertionOf([&] { packet.type(); }), "Assertion 'm_capsule != 0' failed");
    EXPECT_EQ(assertionOf([&] { packet.get<Request>(); }),
              "Assertion 'm_capsule != 0 && m_capsule->tag() == traits::template tag<T>::value' failed");

    // An empty union copies to an empty union.
    const Packet empty;
    // Copying an empty union yields an empty union rather than failing.
    Packet copy(empty);
    EXPECT_EQ(assertionOf([&] { copy.type(); }), "Assertion 'm_capsule != 0' failed");
}

// A type that is no alternative does not convert: an operator taking a
// union must not break comparisons of unrelated types in the same namespace.
static_assert(std::is_constructible<Packet, Request>::value, "an alternative converts");
// Only the listed alternatives convert implicitly; std::string and int do not.
static_assert(!std::is_constructible<Packet, std::string>::value, "another type does not");
static_assert(!std::is_convertible<int, Packet>::value, "another type does not");
