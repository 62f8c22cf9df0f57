// The integer conditions: a QRL integer variable of the mail compared, as a
// signed 32-bit number, with a constant. The six comparisons share one
// class and differ only in their operator.
#pragma once

#include "libqrl/Condition.h"
#include "libsdkbase/QrlVariables.h"

#include <cstdint>

namespace tamrix {
namespace qrl {

// Stores the operator, a reference to the variable's descriptor and the constant. Because the
// descriptor is held by reference, the descriptor passed in must outlive the condition.
class IntComparison : public Condition {
public:
    // test and intOperatorText map each enumerator to its operator; any other value is treated as
    // >=.
    enum Operator { EQUAL, NOT_EQUAL, LESS, LESS_EQUAL, GREATER, GREATER_EQUAL };

    IntComparison(Operator op, const sdkbase::QrlVariable<int>& variable, std::int32_t value);
    ~IntComparison() override;

    bool compute(const converter::ResultTree& tree) const override;
    bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const override;
    std::string meaning() const override;

private:
    // Compares the mail's value on the left with m_value on the right; for example, LESS with 10
    // is true for 9.
    bool test(int value) const;

    const Operator m_operator;
    // A reference, not a copy: has and get look the value up by this descriptor in each mail's
    // container.
    const sdkbase::QrlVariable<int>& m_variable;
    const std::int32_t m_value;
};

// Each subclass only fixes the operator; for example, Equal(v, 3) behaves as IntComparison(EQUAL,
// v, 3).
class Equal : public IntComparison {
public:
    Equal(const sdkbase::QrlVariable<int>& variable, std::int32_t value) : IntComparison(EQUAL, variable, value) {}
};

class NotEqual : public IntComparison {
public:
    NotEqual(const sdkbase::QrlVariable<int>& variable, std::int32_t value)
        : IntComparison(NOT_EQUAL, variable, value)
    {
    }
};

class Less : public IntComparison {
public:
    Less(const sdkbase::QrlVariable<int>& variable, std::int32_t value) : IntComparison(LESS, variable, value) {}
};

class LessEqual : public IntComparison {
public:
    LessEqual(const sdkbase::QrlVariable<int>& variable, std::int32_t value)
        : IntComparison(LESS_EQUAL, variable, value)
    {
    }
};

class Greater : public IntComparison {
public:
    Greater(const sdkbase::QrlVariable<int>& variable, std::int32_t value)
        : IntComparison(GREATER, variable, value)
    {
    }
};

class GreaterEqual : public IntComparison {
public:
    GreaterEqual(const sdkbase::QrlVariable<int>& variable, std::int32_t value)
        : IntComparison(GREATER_EQUAL, variable, value)
    {
    }
};

} // namespace qrl
} // namespace tamrix
