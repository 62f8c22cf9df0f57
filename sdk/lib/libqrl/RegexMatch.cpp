/*
 * Searches one string variable of the root result with a compiled pattern. compute hands a missing
 * variable to checkQrlVar, tryIt prints "no variable" and answers false, and trace reports the
 * first match's range.
 */
#include "libqrl/RegexMatch.h"

#include "libio/OutputStream.h"
#include "libqrl/CheckQrlVar.h"

namespace tamrix {
namespace qrl {

// The variable is kept by reference, so it must outlive the condition; the factory passes entries
// of sdkbase::QRL_STRING_VARIABLES.
RegexMatch::RegexMatch(const sdkbase::QrlVariable<std::string>& variable, const base::Regex& regex)
    : m_variable(variable), m_regex(regex)
{
}

RegexMatch::~RegexMatch() = default;

bool RegexMatch::search(const std::string& value, base::Regex::Matches* matches) const
{
    // The search starts at offset 0 over the value's full length.
    return m_regex.match(value.data(), value.size(), 0, matches);
}

bool RegexMatch::compute(const converter::ResultTree& tree) const
{
    const converter::ConverterResult::QrlVariables& variables = rootVariables(tree);
    checkQrlVar(variables, m_variable, *this);
    return search(variables.get(m_variable), nullptr);
}

bool RegexMatch::tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const
{
    const converter::ConverterResult::QrlVariables& variables = rootVariables(tree);
    if (!variables.has(m_variable)) {
        stream << meaning() << " -> no variable\n";
        return false;
    }
    const std::string& value = variables.get(m_variable);
    const bool verdict = search(value, nullptr);
    stream << meaning() << " ('" << value << "') -> " << verdict << "\n";
    return verdict;
}

bool RegexMatch::trace(const converter::ResultTree& tree, ConditionTrace& record) const
{
    const converter::ConverterResult::QrlVariables& variables = rootVariables(tree);
    // trace answers false without touching record when the variable is missing or nothing matches.
    if (!variables.has(m_variable))
        return false;
    base::Regex::Matches matches;
    if (!search(variables.get(m_variable), &matches))
        return false;
    // The front entry of matches is taken as the whole match; its offsets are narrowed to 32 bits.
    record.begin = static_cast<std::int32_t>(matches.front().begin());
    record.end = static_cast<std::int32_t>(matches.front().end());
    return true;
}

std::string RegexMatch::meaning() const
{
    return m_variable.info.name + " matches '" + m_regex.pattern() + "'";
}

} // namespace qrl
} // namespace tamrix
