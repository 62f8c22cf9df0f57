// An option whose value is read by a text grammar: Shim is an input shim
// built over a T& target. The entry's text is parsed into a copy of the
// default value, so settings the text leaves out keep their default, and
// the whole text must be used. Takes one entry. Failures: "Missing
// parameter"; the shim's own io::ParseFailed or io::MatchFailed (and the
// end-of-input mismatch) with their messages. The stream over the text
// lives for one parse only.
#pragma once

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"
#include "libutil/Option.h"

#include <string>

namespace tamrix {
namespace util {

template <class T, class Shim>
class ShimOption : public Option<T> {
public:
    ShimOption(const OptionHelp& help, const T& defaultValue) : Option<T>(help, defaultValue) {}

    unsigned int parse(const char* const* args, unsigned int count) override
    {
        const std::string text = OptionBase::parameter(args, count);
        T value(this->defaultValue());
        {
            io::MemoryDevice device(text);
            io::InputStream stream(device);
            stream >> Shim(value) >> io::input_shims::eof;
        }
        this->assign(value);
        return 1;
    }
};

} // namespace util
} // namespace tamrix
