// A Literal over a map ordered by key: a constant table of (key, value)
// pairs written as a chain of calls; a key given twice keeps its first value.
#pragma once

#include "libbase/Literal.h"

#include <map>
#include <utility>

namespace tamrix {
namespace base {

template <class K, class V, class Compare = std::less<K>>
class MapLiteral : public Literal<std::map<K, V, Compare>> {
public:
    using literal_type = Literal<std::map<K, V, Compare>>;

    ~MapLiteral() { this->clear(); }

    template <class... A>
    MapLiteral& operator()(A&&... arguments)
    {
        literal_type::operator()(std::forward<A>(arguments)...);
        return *this;
    }
};

} // namespace base
} // namespace tamrix
