// A sender rule of a report answer: the classification it gives a mail whose
// header meets every condition (a rule without conditions matches every mail).
#pragma once

#include "libsvproto/MailType.h"
#include "libsvproto/SenderCondition.h"
#include "libsvproto/SerializableStruct.h"

#include <list>

namespace tamrix {
namespace svproto {

class SenderRule : public virtual SerializableStruct {
public:
    SenderRule();
    ~SenderRule() override;

    // 402: the classification the rule gives
    MailType mailType{};
    // 513: all must hold
    std::list<SenderCondition> conditions;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
