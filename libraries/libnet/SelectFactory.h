// Makes selects of one kind: a thread-blocking factory, or one whose
// selects park only the calling fiber. create() returns a new, empty select.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

namespace tamrix {
namespace net {

class Select;

class SelectFactory : public base::Virtual {
public:
    ~SelectFactory() override;

    virtual base::SharedPtr<Select> create() = 0;
};

} // namespace net
} // namespace tamrix
