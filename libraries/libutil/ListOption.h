// A repeatable option: every occurrence parses its entries with a fresh
// Element option (empty help, a default-built T as its default) and appends
// that element's value, so the list holds the values in command-line order;
// not given, the value is the default, an empty list. Takes what Element
// takes; the element's failures pass through unchanged and leave the list
// as it was.
#pragma once

#include "libutil/Option.h"

#include <string>
#include <vector>

namespace tamrix {
namespace util {

template <class Element, class T>
class ListOption : public Option<std::vector<T>> {
public:
    typedef std::vector<T> List;

    explicit ListOption(const OptionHelp& help) : Option<List>(help, List()) {}

    unsigned int parse(const char* const* args, unsigned int count) override
    {
        Element element{OptionHelp(std::string()), T()};
        // A neutral name: neither a short letter nor a "no-" form.
        const unsigned int taken = element.parseLong(std::string(), args, count);
        List list(this->stored());
        list.push_back(element.value());
        this->assign(list);
        return taken;
    }
};

} // namespace util
} // namespace tamrix
