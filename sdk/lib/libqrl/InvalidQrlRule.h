// A downloaded QRL rule that the rule factory cannot build: "invalid QRL
// rule #<number>: <reason>".
#pragma once

#include "libdebug/Exception.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace qrl {

class InvalidQrlRule : public debug::Exception {
public:
    InvalidQrlRule(const std::string& message, std::uint32_t id, const char* file, unsigned int line);

    std::uint32_t id() const { return m_id; }

private:
    std::uint32_t m_id;
};

} // namespace qrl
} // namespace tamrix
