// One test of a sender rule over the header of a mail's top-level entity.
// Conditions are built once from the database's answer and then only read,
// so any thread may compute them; computing throws nothing of its own.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace mime {
class Header;
} // namespace mime

namespace sender {

class Condition : public base::Virtual {
public:
    ~Condition() override;

    virtual bool compute(const mime::Header& header) const = 0;
};

} // namespace sender
} // namespace tamrix
