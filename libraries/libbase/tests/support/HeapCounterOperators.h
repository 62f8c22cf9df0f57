// The replaced global allocation operators of a test program that counts
// its heap (HeapCounter.h). Include this file in exactly one source file of
// that program; it defines the operators, which may exist once only.
#pragma once

#include "libbase/tests/support/HeapCounter.h"

#include <cstddef>
#include <new>

namespace tamrix {
namespace test {
namespace impl {

extern const bool HEAP_OPERATORS_REPLACED = true;

} // namespace impl
} // namespace test
} // namespace tamrix

void* operator new(std::size_t size)
{
    return tamrix::test::impl::heapTake(size);
}
void* operator new[](std::size_t size)
{
    return tamrix::test::impl::heapTake(size);
}
void operator delete(void* memory) noexcept
{
    tamrix::test::impl::heapGive(memory);
}
void operator delete[](void* memory) noexcept
{
    tamrix::test::impl::heapGive(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    tamrix::test::impl::heapGive(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    tamrix::test::impl::heapGive(memory);
}
