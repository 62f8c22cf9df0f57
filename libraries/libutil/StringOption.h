// A text value: the next entry, taken unchanged. No entry is "Missing
// parameter".
#pragma once

#include "libutil/Option.h"

#include <string>

namespace tamrix {
namespace util {

class StringOption : public Option<std::string> {
public:
    StringOption(const OptionHelp& help, const std::string& defaultValue);
    ~StringOption() override;

    unsigned int parse(const char* const* args, unsigned int count) override;
};

} // namespace util
} // namespace tamrix
