// Root of every interface of the system: nothing but a virtual destructor, so
// that an object can be deleted through any interface it implements.
#pragma once

namespace tamrix {
namespace base {

class Virtual {
public:
    Virtual() = default;
    Virtual(const Virtual&) = default;
    Virtual& operator=(const Virtual&) = default;
    virtual ~Virtual();
};

} // namespace base
} // namespace tamrix
