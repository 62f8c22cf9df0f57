/*
 * Collects every value of the named field and returns true at the first one the stored pattern
 * matches. No field means false, and a RegexFailed thrown by match reaches the caller.
 */
#include "libsender/HeaderRegexMatch.h"

#include "libmime/Header.h"

#include <vector>

namespace tamrix {
namespace sender {

HeaderRegexMatch::HeaderRegexMatch(const std::string& name, const base::Regex& regex)
    : m_name(name), m_regex(regex)
{
}

bool HeaderRegexMatch::compute(const mime::Header& header) const
{
    std::vector<std::string> values;
    header.all(m_name, values);
    for (const std::string& value : values)
        if (m_regex.match(value))
            return true;
    return false;
}

} // namespace sender
} // namespace tamrix
