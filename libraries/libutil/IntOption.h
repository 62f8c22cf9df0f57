// A signed 32-bit decimal value within an inclusive range (the whole range
// unless given). Takes one entry; no entry is "Missing parameter", a text
// that is not a decimal integer or a value outside the range "Invalid
// argument".
#pragma once

#include "libutil/Option.h"

#include <cstdint>

namespace tamrix {
namespace util {

class IntOption : public Option<std::int32_t> {
public:
    IntOption(const OptionHelp& help, std::int32_t defaultValue);
    IntOption(const OptionHelp& help, std::int32_t minimum, std::int32_t maximum,
              std::int32_t defaultValue);
    ~IntOption() override;

    unsigned int parse(const char* const* args, unsigned int count) override;

    std::int32_t minimum() const { return m_minimum; }
    std::int32_t maximum() const { return m_maximum; }

private:
    std::int32_t m_minimum;
    std::int32_t m_maximum;
};

} // namespace util
} // namespace tamrix
