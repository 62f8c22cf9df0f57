/*
 * Compares one string variable of the root result with a fixed text, using one of four operators.
 * test both decides the outcome and computes the matched range; trace copies that range out on a
 * match, while compute and tryIt discard it. As in the regex condition, compute hands a missing
 * variable to checkQrlVar, and tryIt prints "no variable" and answers false.
 */
#include "libqrl/StringComparison.h"

#include "libbase/StringTools.h"
#include "libio/OutputStream.h"
#include "libqrl/CheckQrlVar.h"

namespace tamrix {
namespace qrl {

namespace {

// Gives the words between the variable name and the quoted value in meaning(); NO_CASE_STARTS_WITH
// and any value outside the enum get the starts-with words.
const char* stringOperatorText(StringComparison::Operator op)
{
    switch (op) {
    case StringComparison::COMPARE:
        return " equal '";
    case StringComparison::NO_CASE_COMPARE:
        return " equal no case '";
    case StringComparison::NO_CASE_SEARCH:
        return " search no case '";
    case StringComparison::NO_CASE_STARTS_WITH:
        break;
    }
    return " starts with no case '";
}

} // namespace

StringComparison::StringComparison(Operator op, const sdkbase::QrlVariable<std::string>& variable,
                                   const std::string& value)
    : m_operator(op), m_variable(variable), m_value(value)
{
}

StringComparison::~StringComparison() = default;

bool StringComparison::test(const std::string& value, ConditionTrace& range) const
{
    // begin is 0 for every operator except search. The two equality operators set end to the
    // length of the whole value, even when the test fails.
    range.begin = 0;
    switch (m_operator) {
    case COMPARE:
        range.end = static_cast<std::int32_t>(value.size());
        return value == m_value;
    case NO_CASE_COMPARE:
        range.end = static_cast<std::int32_t>(value.size());
        return base::equalNoCase(value, m_value);
    // For example, searching "ab" in "xAbc" finds index 1 and gives the range 1 to 3. An empty
    // text always matches, with an empty range.
    case NO_CASE_SEARCH: {
        const std::string::const_iterator found = base::findNoCase(value, m_value);
        if (found == value.end() && !m_value.empty())
            return false;
        range.begin = static_cast<std::int32_t>(found - value.begin());
        range.end = range.begin + static_cast<std::int32_t>(m_value.size());
        return true;
    }
    case NO_CASE_STARTS_WITH:
        break;
    }
    // The range is the prefix length, set whether or not the test holds; e.g. "Re:" against "re:
    // hi" gives 0 to 3 and true.
    range.end = static_cast<std::int32_t>(m_value.size());
    return base::startsWithNoCase(value, m_value);
}

bool StringComparison::compute(const converter::ResultTree& tree) const
{
    const converter::ConverterResult::QrlVariables& variables = rootVariables(tree);
    checkQrlVar(variables, m_variable, *this);
    // A scratch trace is used because only trace reports the range.
    ConditionTrace unused;
    return test(variables.get(m_variable), unused);
}

bool StringComparison::tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const
{
    const converter::ConverterResult::QrlVariables& variables = rootVariables(tree);
    if (!variables.has(m_variable)) {
        stream << meaning() << " -> no variable\n";
        return false;
    }
    const std::string& value = variables.get(m_variable);
    ConditionTrace unused;
    const bool verdict = test(value, unused);
    stream << meaning() << " ('" << value << "') -> " << verdict << "\n";
    return verdict;
}

bool StringComparison::trace(const converter::ResultTree& tree, ConditionTrace& record) const
{
    const converter::ConverterResult::QrlVariables& variables = rootVariables(tree);
    if (!variables.has(m_variable))
        return false;
    ConditionTrace range;
    if (!test(variables.get(m_variable), range))
        return false;
    // record is written only on a match, so a failed trace leaves the caller's record unchanged.
    record = range;
    return true;
}

std::string StringComparison::meaning() const
{
    return m_variable.info.name + stringOperatorText(m_operator) + m_value + "'";
}

} // namespace qrl
} // namespace tamrix
