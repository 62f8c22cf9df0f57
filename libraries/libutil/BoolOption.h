// A flag. Given by its short letter or a long name it becomes true; given
// by a long name longer than two characters that begins with "no-" it
// becomes false, so one object registered as "name" and "no-name" serves
// both. Takes no argument entry; nothing fails.
#pragma once

#include "libutil/Option.h"

namespace tamrix {
namespace util {

class BoolOption : public Option<bool> {
public:
    BoolOption(const OptionHelp& help, bool defaultValue);
    ~BoolOption() override;

    unsigned int parseLong(const std::string& name, const char* const* args,
                           unsigned int count) override;
    unsigned int parse(const char* const* args, unsigned int count) override;
};

} // namespace util
} // namespace tamrix
