// A sender condition that holds when the header has a field of the name,
// whatever its letter case.
#pragma once

#include "libsender/Condition.h"

#include <string>

namespace tamrix {
namespace sender {

class HasHeader : public Condition {
public:
    explicit HasHeader(const std::string& name);

    // sender::Condition
    bool compute(const mime::Header& header) const override;

private:
    const std::string m_name;
};

} // namespace sender
} // namespace tamrix
