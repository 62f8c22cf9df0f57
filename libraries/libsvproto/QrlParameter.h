// One operand of a QRL condition: which operand it is, and the rule variable
// or the text it carries (numbers and flags as decimal text).
#pragma once

#include "libsvproto/RuleCodes.h"
#include "libsvproto/SerializableStruct.h"

#include <string>

namespace tamrix {
namespace svproto {

class QrlParameter : public virtual SerializableStruct {
public:
    QrlParameter();
    ~QrlParameter() override;

    // 1101: which operand this is
    QrlParameterType type{};
    // 1102: the rule variable, for the operand types that name one
    QrlVariable variable{};
    // 1103: the operand's text
    std::string value;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
