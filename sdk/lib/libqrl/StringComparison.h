// The string conditions: a QRL string variable of the mail compared, byte
// for byte, with a constant: exactly, or ignoring ASCII case as a whole, as
// a substring or as a prefix. The four comparisons share one class and
// differ only in their operator.
#pragma once

#include "libqrl/Condition.h"
#include "libsdkbase/QrlVariables.h"

#include <string>

namespace tamrix {
namespace qrl {

class StringComparison : public Condition {
public:
    enum Operator { COMPARE, NO_CASE_COMPARE, NO_CASE_SEARCH, NO_CASE_STARTS_WITH };

    StringComparison(Operator op, const sdkbase::QrlVariable<std::string>& variable, const std::string& value);
    ~StringComparison() override;

    bool compute(const converter::ResultTree& tree) const override;
    bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const override;
    bool trace(const converter::ResultTree& tree, ConditionTrace& record) const override;
    std::string meaning() const override;

private:
    // The verdict, and on true the matched range of the variable's value.
    bool test(const std::string& value, ConditionTrace& range) const;

    const Operator m_operator;
    const sdkbase::QrlVariable<std::string>& m_variable;
    const std::string m_value;
};

class Compare : public StringComparison {
public:
    Compare(const sdkbase::QrlVariable<std::string>& variable, const std::string& value)
        : StringComparison(COMPARE, variable, value)
    {
    }
};

class NoCaseCompare : public StringComparison {
public:
    NoCaseCompare(const sdkbase::QrlVariable<std::string>& variable, const std::string& value)
        : StringComparison(NO_CASE_COMPARE, variable, value)
    {
    }
};

class NoCaseSearch : public StringComparison {
public:
    NoCaseSearch(const sdkbase::QrlVariable<std::string>& variable, const std::string& value)
        : StringComparison(NO_CASE_SEARCH, variable, value)
    {
    }
};

class NoCaseStartsWith : public StringComparison {
public:
    NoCaseStartsWith(const sdkbase::QrlVariable<std::string>& variable, const std::string& value)
        : StringComparison(NO_CASE_STARTS_WITH, variable, value)
    {
    }
};

} // namespace qrl
} // namespace tamrix
