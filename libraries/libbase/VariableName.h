// The typed, static name of one catalogue entry (a log message, a log
// section, a reply text, a management or tuning variable): a description
// record and an optional default value. Containers key values by the
// object's address, so every entry is one long-lived object (a global built
// at static initialisation) and two objects with equal texts are different
// entries. The record type holds the entry's name text in a member `name`.
//
// toVariableName() derives an entry's name text from its identifier: the
// prefix removed, "_" made "-", lower-cased. An identifier without the
// prefix is an assertion failure.
#pragma once

#include <string>

namespace tamrix {
namespace base {

template <class T, class Info>
class VariableName {
public:
    VariableName(const T& defaultValue, const Info& info)
        : info(info), defaultValue(defaultValue), hasDefault(true)
    {
    }
    explicit VariableName(const Info& info) : info(info), defaultValue(), hasDefault(false) {}

    const Info info;
    const T defaultValue;
    const bool hasDefault;
};

std::string toVariableName(const std::string& identifier, const std::string& prefix);

} // namespace base
} // namespace tamrix
