// The shared heap counter: what operator new holds and its peak, and a
// request too large for the counter's header refused instead of wrapped
// round to a small block. This test program counts its heap.
#include "libbase/tests/support/HeapCounterOperators.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

using tamrix::test::heapInUse;
using tamrix::test::heapPeak;
using tamrix::test::resetHeapPeak;

TEST(HeapCounterTest, CountsHeldBytesAndTheirPeak)
{
    const std::uint64_t before = heapInUse();
    resetHeapPeak();
    char* big = new char[100000];
    EXPECT_EQ(heapInUse(), before + 100000);
    delete[] big;
    char* small = new char[10];
    EXPECT_EQ(heapInUse(), before + 10);
    EXPECT_EQ(heapPeak(), before + 100000);
    delete[] small;
    EXPECT_EQ(heapInUse(), before);
    resetHeapPeak();
    EXPECT_EQ(heapPeak(), before);
}

TEST(HeapCounterTest, AHugeRequestIsRefused)
{
    // Read at run time, so that the compiler does not see the sizes.
    volatile std::size_t max = std::numeric_limits<std::size_t>::max();
    for (const std::size_t size : {std::size_t(max), std::size_t(max - 8), std::size_t(max / 2)}) {
        const std::uint64_t before = heapInUse();
        EXPECT_THROW(::operator delete(::operator new(size)), std::bad_alloc) << size;
        EXPECT_EQ(heapInUse(), before);
    }
}
