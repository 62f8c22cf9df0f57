// One condition of a sender rule: the kind of test and its text (a header
// field name, or name, colon and value or expression).
#pragma once

#include "libsvproto/ResponseCodes.h"
#include "libsvproto/SerializableStruct.h"

#include <string>

namespace tamrix {
namespace svproto {

class SenderCondition : public virtual SerializableStruct {
public:
    SenderCondition();
    ~SenderCondition() override;

    // 511: kind of test
    SenderConditionType type{};
    // 512, at most 255 bytes: the test's text
    std::string parameter;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
