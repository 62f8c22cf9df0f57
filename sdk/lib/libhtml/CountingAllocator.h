// The allocator of the HTML tree: allocates single tree nodes and counts the
// live ones, so that the tree builder can bound a hostile document's memory
// without walking its tree. Every copy of an allocator, also one rebound to
// another element type, shares one count. Given allocation and release
// requests; produces memory and count(). Allocation failures are the
// standard allocator's.
//
// The last holder of a count expects it to be 0 (every node released). The
// destructor never throws for a breach, since a throwing destructor ends the
// process: it records the breach (leakReports(), and a line on standard error
// in builds without NDEBUG). verify() makes the same check and throws the
// assertion, for tests and callers that want to know.
#pragma once

#include "libbase/SharedPtr.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tamrix {
namespace html {

namespace impl {
// Records that a last holder found live nodes; never throws.
void reportLeakedNodes(std::uint64_t count) noexcept;
// Throws the assertion about the last holder's count.
[[noreturn]] void failLeakedNodes(const char* file, unsigned int line);
} // namespace impl

template <class T>
class CountingAllocator {
public:
    typedef T value_type;

    CountingAllocator() : m_counter(base::make_shared<std::uint64_t>()) {}
    // Copies share the count; there is no move, so no holder is ever empty.
    CountingAllocator(const CountingAllocator& other) noexcept : m_counter(other.m_counter) {}
    template <class U>
    CountingAllocator(const CountingAllocator<U>& other) noexcept : m_counter(other.counter())
    {
    }
    CountingAllocator& operator=(const CountingAllocator& other)
    {
        m_counter = other.m_counter;
        return *this;
    }

    ~CountingAllocator()
    {
        if (!m_counter.empty() && !holds())
            impl::reportLeakedNodes(*m_counter);
    }

    T* allocate(std::size_t n)
    {
        T* memory = std::allocator<T>().allocate(n);
        *m_counter += n;
        return memory;
    }

    void deallocate(T* memory, std::size_t n) noexcept
    {
        std::allocator<T>().deallocate(memory, n);
        *m_counter -= n;
    }

    // Live objects allocated through this allocator and its copies.
    std::uint64_t count() const { return *m_counter; }

    // Throws debug::AssertionFailed when this is the last holder of a count
    // that is not 0.
    void verify() const
    {
        if (!holds())
            impl::failLeakedNodes(__FILE__, __LINE__);
    }

    // Breaches recorded by destructors in this process.
    static std::uint64_t leakReports();

    const base::SharedPtr<std::uint64_t>& counter() const { return m_counter; }

    template <class U>
    bool operator==(const CountingAllocator<U>& other) const
    {
        return m_counter == other.counter();
    }
    template <class U>
    bool operator!=(const CountingAllocator<U>& other) const
    {
        return m_counter != other.counter();
    }

private:
    // The condition the last holder must meet.
    bool holds() const { return m_counter.useCount() > 1 || *m_counter == 0; }

    base::SharedPtr<std::uint64_t> m_counter;
};

namespace impl {
std::uint64_t leakReports() noexcept;
}

template <class T>
std::uint64_t CountingAllocator<T>::leakReports()
{
    return impl::leakReports();
}

} // namespace html
} // namespace tamrix
