// A closed union of alternative types, each with a fixed tag number. Given
// the traits (a member template tag<T> whose ::value is the tag of T, for
// example TaggedUnionTraits<TaggedAlternative<A, 1>, TaggedAlternative<B, 2>>)
// and a value of one alternative; holds a copy in an owned capsule. Copies
// are deep. type() of an empty (moved-from or never filled) union and get<T>()
// of another alternative are assertion failures.
#pragma once

#include "libdebug/Assert.h"

#include <type_traits>
#include <utility>

namespace tamrix {
namespace base {

template <class T, int TAG>
struct TaggedAlternative {
    using type = T;
    static constexpr int value = TAG;
};

namespace impl {

// Without a value for a type that is not an alternative, so that the
// converting constructor drops out of overload resolution for it instead of
// breaking the compilation of every comparison in reach.
template <class T, class... Alternatives>
struct FindTag {};

template <class T, class U, int TAG, class... Rest>
struct FindTag<T, TaggedAlternative<U, TAG>, Rest...> : FindTag<T, Rest...> {};

template <class T, int TAG, class... Rest>
struct FindTag<T, TaggedAlternative<T, TAG>, Rest...> : std::integral_constant<int, TAG> {};

} // namespace impl

template <class... Alternatives>
struct TaggedUnionTraits {
    template <class T>
    struct tag : impl::FindTag<T, Alternatives...> {};
};

template <class Traits>
class TaggedUnion {
public:
    using traits = Traits;

    class Capsule {
    public:
        virtual ~Capsule() {}
        virtual int tag() const = 0;
        virtual Capsule* clone() const = 0;
        virtual void* value() = 0;
    };

    template <class T>
    class CapsuleImpl : public Capsule {
    public:
        explicit CapsuleImpl(const T& value) : m_value(value) {}
        explicit CapsuleImpl(T&& value) : m_value(std::move(value)) {}

        int tag() const override { return traits::template tag<T>::value; }
        Capsule* clone() const override { return new CapsuleImpl(m_value); }
        void* value() override { return &m_value; }

    private:
        T m_value;
    };

    TaggedUnion() noexcept : m_capsule(nullptr) {}

    template <class T, class V = std::decay_t<T>,
              class = std::enable_if_t<!std::is_same<V, TaggedUnion>::value>,
              int = traits::template tag<V>::value>
    TaggedUnion(T&& value) : m_capsule(new CapsuleImpl<V>(std::forward<T>(value)))
    {
    }

    TaggedUnion(const TaggedUnion& other) : m_capsule(other.m_capsule ? other.m_capsule->clone() : nullptr) {}
    TaggedUnion(TaggedUnion&& other) noexcept : m_capsule(other.m_capsule) { other.m_capsule = nullptr; }
    ~TaggedUnion() { delete m_capsule; }

    TaggedUnion& operator=(const TaggedUnion& other)
    {
        TaggedUnion copy(other);
        swap(copy);
        return *this;
    }
    TaggedUnion& operator=(TaggedUnion&& other) noexcept
    {
        TaggedUnion moved(std::move(other));
        swap(moved);
        return *this;
    }

    void swap(TaggedUnion& other) noexcept { std::swap(m_capsule, other.m_capsule); }

    int type() const
    {
        TAMRIX_ASSERT(m_capsule != 0);
        return m_capsule->tag();
    }

    template <class T>
    T& get()
    {
        TAMRIX_ASSERT(m_capsule != 0 && m_capsule->tag() == traits::template tag<T>::value);
        return *static_cast<T*>(m_capsule->value());
    }

    template <class T>
    const T& get() const
    {
        TAMRIX_ASSERT(m_capsule != 0 && m_capsule->tag() == traits::template tag<T>::value);
        return *static_cast<const T*>(m_capsule->value());
    }

private:
    Capsule* m_capsule;
};

} // namespace base
} // namespace tamrix
