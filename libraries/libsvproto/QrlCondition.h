// One condition of a QRL rule: the test, its operands and whether its result
// is inverted.
#pragma once

#include "libsvproto/QrlParameter.h"
#include "libsvproto/RuleCodes.h"
#include "libsvproto/SerializableStruct.h"

#include <list>

namespace tamrix {
namespace svproto {

class QrlCondition : public virtual SerializableStruct {
public:
    QrlCondition();
    ~QrlCondition() override;

    // 1104: the test
    QrlConditionType type{};
    // 1106: the operands
    std::list<QrlParameter> parameters;
    // 1105: the result of the test is inverted
    bool negated = false;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
