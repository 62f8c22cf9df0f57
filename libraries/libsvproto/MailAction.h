// One mail action of a mail-action response (the protocol's record, not the
// policy's action): its kind and parameter text, carried without
// interpretation.
#pragma once

#include "libsvproto/ResponseCodes.h"
#include "libsvproto/SerializableStruct.h"

#include <string>

namespace tamrix {
namespace svproto {

class MailAction : public virtual SerializableStruct {
public:
    MailAction();
    ~MailAction() override;

    // 404: kind of the action
    MailActionType type{};
    // 405, at most 255 bytes: the action's parameter text
    std::string argument;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
