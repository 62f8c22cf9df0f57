// A counted flag ("-v -v"): every occurrence adds one to the value, which
// starts at 0. Takes no argument entry; nothing fails.
#pragma once

#include "libutil/Option.h"

#include <cstdint>

namespace tamrix {
namespace util {

class CountOption : public Option<std::uint32_t> {
public:
    explicit CountOption(const OptionHelp& help);
    ~CountOption() override;

    unsigned int parse(const char* const* args, unsigned int count) override;
};

} // namespace util
} // namespace tamrix
