// A sender condition that holds when the pattern is found anywhere in the
// value of some field of the name (any letter case). The pattern keeps its
// match limits, so a crafted header costs bounded time; a match that hits
// them throws base::RegexFailed.
#pragma once

#include "libbase/Regex.h"
#include "libsender/Condition.h"

#include <string>

namespace tamrix {
namespace sender {

class HeaderRegexMatch : public Condition {
public:
    HeaderRegexMatch(const std::string& name, const base::Regex& regex);

    // sender::Condition
    bool compute(const mime::Header& header) const override;

private:
    const std::string m_name;
    const base::Regex m_regex;
};

} // namespace sender
} // namespace tamrix
