// The heap held by a test program through the global operator new, so that
// a test can bound what one call takes at its peak. The counting is done by
// replaced global allocation operators, which a test program takes in only
// by including HeapCounterOperators.h in exactly one of its source files:
// every other test program keeps the standard operators (and, in a
// sanitizer build, the sanitizer's own checks of new and delete). In a
// program without the operators these functions throw std::logic_error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace test {

// Bytes held through operator new and operator new[] now.
std::uint64_t heapInUse();
// The highest value of heapInUse() since the last resetHeapPeak().
std::uint64_t heapPeak();
void resetHeapPeak();

namespace impl {

// The replaced operators' work: a counted block, or std::bad_alloc.
void* heapTake(std::size_t size);
void heapGive(void* memory) noexcept;

// Defined by HeapCounterOperators.h only.
extern const bool HEAP_OPERATORS_REPLACED __attribute__((weak));

} // namespace impl

} // namespace test
} // namespace tamrix
