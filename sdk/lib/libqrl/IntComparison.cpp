/*
 * Implements the integer comparisons. compute reads the variable from the root's container, throws
 * base::UndefinedVariable when it is unset, and applies the stored operator. tryIt instead writes
 * "no variable" and returns false, so a trace never throws for a missing value.
 */
#include "libqrl/IntComparison.h"

#include "libio/OutputStream.h"
#include "libqrl/CheckQrlVar.h"

namespace tamrix {
namespace qrl {

namespace {

// GREATER_EQUAL, and any value outside the enumeration, falls through to " >= ".
const char* intOperatorText(IntComparison::Operator op)
{
    switch (op) {
    case IntComparison::EQUAL:
        return " == ";
    case IntComparison::NOT_EQUAL:
        return " != ";
    case IntComparison::LESS:
        return " < ";
    case IntComparison::LESS_EQUAL:
        return " <= ";
    case IntComparison::GREATER:
        return " > ";
    case IntComparison::GREATER_EQUAL:
        break;
    }
    return " >= ";
}

} // namespace

IntComparison::IntComparison(Operator op, const sdkbase::QrlVariable<int>& variable, std::int32_t value)
    : m_operator(op), m_variable(variable), m_value(value)
{
}

IntComparison::~IntComparison() = default;

// The same fall-through applies here, so an unlisted operator value compares with >=.
bool IntComparison::test(int value) const
{
    switch (m_operator) {
    case EQUAL:
        return value == m_value;
    case NOT_EQUAL:
        return value != m_value;
    case LESS:
        return value < m_value;
    case LESS_EQUAL:
        return value <= m_value;
    case GREATER:
        return value > m_value;
    case GREATER_EQUAL:
        break;
    }
    return value >= m_value;
}

bool IntComparison::compute(const converter::ResultTree& tree) const
{
    const converter::ConverterResult::QrlVariables& variables = rootVariables(tree);
    checkQrlVar(variables, m_variable, *this);
    return test(variables.get(m_variable));
}

bool IntComparison::tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const
{
    const converter::ConverterResult::QrlVariables& variables = rootVariables(tree);
    if (!variables.has(m_variable)) {
        stream << meaning() << " -> no variable\n";
        return false;
    }
    const int value = variables.get(m_variable);
    const bool verdict = test(value);
    // The line shows the mail's actual value in parentheses between the description and the
    // verdict.
    stream << meaning() << " (" << value << ") -> " << verdict << "\n";
    return verdict;
}

std::string IntComparison::meaning() const
{
    // For a variable named x, LESS and 10, the text is "x < 10".
    return m_variable.info.name + intOperatorText(m_operator) + std::to_string(m_value);
}

} // namespace qrl
} // namespace tamrix
