// Makes thread-blocking selects: create() returns a new, empty DefaultSelect.
// One process-wide instance.
#pragma once

#include "libbase/Singleton.h"
#include "libnet/SelectFactory.h"

namespace tamrix {
namespace net {

class DefaultSelectFactory : public SelectFactory, public base::Singleton<DefaultSelectFactory> {
public:
    DefaultSelectFactory();
    ~DefaultSelectFactory() override;

    base::SharedPtr<Select> create() override;
};

} // namespace net
} // namespace tamrix
