/*
 * Tests WrappedIterator over a Generator built from EvenSearch. The search's next() writes a
 * pointer to the next match and returns false once the vector is used up. A default-constructed
 * iterator is the end. Iterators compare their generator states, and dereferencing or advancing
 * the end throws AssertionFailed.
 */
#include "libbase/WrappedIterator.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;

namespace {

// Yields the even entries of a vector, as a scope search yields matches.
struct EvenSearch {
    const std::vector<int>* values;
    // Index of the next element to examine, so after yielding element i it holds i + 1.
    size_t position;

    bool next(const int*& out)
    {
        while (position < values->size()) {
            // The index moves past the candidate before the test, so the next call resumes after a
            // match.
            const int* candidate = &(*values)[position++];
            if (*candidate % 2 == 0) {
                out = candidate;
                return true;
            }
        }
        return false;
    }
    // Compares the vector's address, not its contents, so searches over equal but distinct vectors
    // differ.
    bool operator==(const EvenSearch& other) const
    {
        return values == other.values && position == other.position;
    }
};

using Generator = base::Generator<EvenSearch>;
using Iterator = base::WrappedIterator<const int&, Generator>;

Iterator begin(const std::vector<int>& values)
{
    // The tests show the first dereference already yields the first match, at index 1 for {1, 2,
    // ...}.
    return Iterator(Generator(EvenSearch{&values, 0}));
}

} // namespace

TEST(WrappedIteratorTest, VisitsWhatTheGeneratorYields)
{
    const std::vector<int> values = {1, 2, 3, 4, 6, 7};
    std::vector<int> seen;
    for (Iterator i = begin(values), end; i != end; ++i)
        seen.push_back(*i);
    EXPECT_EQ(seen, std::vector<int>({2, 4, 6}));

    Iterator first = begin(values);
    EXPECT_EQ(&*first, &values[1]);

    const std::vector<int> odd = {1, 3};
    // With no even values, a fresh iterator is already equal to the end.
    EXPECT_TRUE(begin(odd) == Iterator());
    EXPECT_TRUE(begin(std::vector<int>()) == Iterator());
}

TEST(WrappedIteratorTest, EqualityComparesGeneratorStates)
{
    const std::vector<int> values = {2, 4};
    Iterator a = begin(values);
    Iterator b = begin(values);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(Iterator() == Iterator());
    EXPECT_TRUE(a != Iterator());
    EXPECT_TRUE(Iterator() != a);

    // The generator state is copied: moving one iterator leaves the other.
    Iterator old = b++;
    // b++ returns a copy of the state before the step, which still matches a.
    EXPECT_TRUE(old == a);
    EXPECT_TRUE(a != b);
    EXPECT_EQ(*a, 2);
    EXPECT_EQ(*b, 4);
    ++b;
    EXPECT_TRUE(b == Iterator());

    const std::vector<int> same = {2, 4};
    // Same contents but another vector, so the states differ.
    EXPECT_TRUE(begin(same) != a);
}

TEST(WrappedIteratorTest, DereferencingTheEndIsRefused)
{
    Iterator end;
    EXPECT_THROW(*end, debug::AssertionFailed);
    EXPECT_THROW(++end, debug::AssertionFailed);
}
