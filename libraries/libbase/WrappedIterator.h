// An input iterator over a generator: a generator object G has
// bool next(P& out), which stores a pointer to the next entry and returns
// true, or returns false when it is exhausted. Generator<G> keeps the
// generator and its current pointer; Deref<T, P> turns the pointer into the
// reference T that dereferencing yields. The default-constructed iterator is
// the end; an iterator becomes the end when its generator is exhausted. Two
// non-end iterators are equal when their generators compare equal, so G needs
// an operator== over all its fields. Dereferencing the end is an assertion
// failure.
//
//     using Iterator = WrappedIterator<const T&, Generator<Search>>;
//     for (Iterator i(Generator<Search>(search)), end; i != end; ++i) ...
#pragma once

#include "libdebug/Assert.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

namespace tamrix {
namespace base {

namespace impl {

template <class M>
struct NextTarget;
template <class C, class P>
struct NextTarget<bool (C::*)(P&)> {
    using type = P;
};

} // namespace impl

template <class G, class P = typename impl::NextTarget<decltype(&G::next)>::type>
class Generator {
public:
    using generator_type = G;
    using pointer = P;

    explicit Generator(const G& generator) : m_generator(generator), m_current() {}

    // Moves to the next entry; false when there is none.
    bool next() { return m_generator.next(m_current); }
    const P& current() const { return m_current; }

    bool operator==(const Generator& other) const
    {
        return m_generator == other.m_generator && m_current == other.m_current;
    }
    bool operator!=(const Generator& other) const { return !(*this == other); }

private:
    G m_generator;
    P m_current;
};

template <class T, class P>
struct Deref {
    T operator()(const P& pointer) const { return *pointer; }
};

template <class T, class Gen, class D = Deref<T, typename Gen::pointer>>
class WrappedIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::remove_cv_t<std::remove_reference_t<T>>;
    using difference_type = std::ptrdiff_t;
    using pointer = std::remove_reference_t<T>*;
    using reference = T;

    WrappedIterator() = default;

    // Positioned on the generator's first entry, or the end.
    explicit WrappedIterator(const Gen& generator) : m_generator(generator) { advance(); }

    T operator*() const
    {
        TAMRIX_ASSERT(m_generator.has_value());
        return D()(m_generator->current());
    }
    pointer operator->() const { return &**this; }

    WrappedIterator& operator++()
    {
        TAMRIX_ASSERT(m_generator.has_value());
        advance();
        return *this;
    }
    WrappedIterator operator++(int)
    {
        WrappedIterator old = *this;
        ++*this;
        return old;
    }

    bool operator==(const WrappedIterator& other) const
    {
        if (!m_generator.has_value() || !other.m_generator.has_value())
            return m_generator.has_value() == other.m_generator.has_value();
        return *m_generator == *other.m_generator;
    }
    bool operator!=(const WrappedIterator& other) const { return !(*this == other); }

private:
    void advance()
    {
        if (!m_generator->next())
            m_generator.reset();
    }

    // Empty for the end iterator.
    std::optional<Gen> m_generator;
};

} // namespace base
} // namespace tamrix
