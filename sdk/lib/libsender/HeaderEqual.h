// A sender condition that holds when some field of the name (any letter
// case) has exactly the value, byte for byte; raw values are compared, as
// the header keeps them.
#pragma once

#include "libsender/Condition.h"

#include <string>

namespace tamrix {
namespace sender {

class HeaderEqual : public Condition {
public:
    HeaderEqual(const std::string& name, const std::string& value);

    // sender::Condition
    bool compute(const mime::Header& header) const override;

private:
    const std::string m_name;
    const std::string m_value;
};

} // namespace sender
} // namespace tamrix
