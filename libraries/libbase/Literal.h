// Builders for constant tables written as a chain of calls at static
// initialisation: Literal<C> is the container C (a list, a set or a map)
// with a call operator that adds one element and returns the literal itself.
// For a map the call takes (key, value); keys already present in a map or set
// are left unchanged.
//
//     const Literal<std::map<std::string, int>> colours =
//         Literal<std::map<std::string, int>>()("red", 1)("green", 2);
#pragma once

#include <utility>

namespace tamrix {
namespace base {

template <class C>
class Literal : public C {
public:
    using container_type = C;

    Literal& operator()(const typename C::value_type& element)
    {
        add(*this, element, 0);
        return *this;
    }

    template <class K, class V>
    Literal& operator()(K&& key, V&& value)
    {
        this->insert(typename C::value_type(std::forward<K>(key), std::forward<V>(value)));
        return *this;
    }

private:
    // Sets and maps insert (if absent); sequences append.
    template <class D>
    static auto add(D& container, const typename C::value_type& element, int)
        -> decltype(container.insert(element).second, void())
    {
        container.insert(element);
    }
    template <class D>
    static void add(D& container, const typename C::value_type& element, long)
    {
        container.push_back(element);
    }
};

} // namespace base
} // namespace tamrix
