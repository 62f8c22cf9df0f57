// How a shared pool makes its items and decides whether an idle one may be
// handed out again. create() returns a new item or throws; check() is asked
// about an idle item before it is reused and returns false when the item is
// no longer usable (a closed connection). The pool calls both without its
// lock held, possibly from several threads at once.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

namespace tamrix {
namespace thread {

template <class T>
class SharedPoolFactory : public base::Virtual {
public:
    virtual base::SharedPtr<T> create() = 0;
    virtual bool check(T& item) = 0;
};

} // namespace thread
} // namespace tamrix
