// The factory of fresh, empty stores that an entity writes new bytes into
// (a changed body, a re-serialised tree). Given nothing; produces a store
// that only the caller references. Failures are the implementation's.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libmime/Store.h"

namespace tamrix {
namespace mime {

class Backend : public base::Virtual {
public:
    ~Backend() override;

    virtual base::SharedPtr<Store> allocate() = 0;
};

} // namespace mime
} // namespace tamrix
