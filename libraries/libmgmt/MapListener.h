// An observer of the keys of a management map (an SNMP table follows its
// rows this way): told after a key has entered the map and after it has
// left it. Called with the variable's lock and the map's listener mutex
// held, so it must not lock the same variable again. An exception it throws
// reaches the caller that changed the map; the change stands.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace mgmt {

template <class K>
class MapListener : public base::Virtual {
public:
    virtual void onInsert(const K& key) = 0;
    virtual void onErase(const K& key) = 0;
};

} // namespace mgmt
} // namespace tamrix
