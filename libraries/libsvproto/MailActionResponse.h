// The answer to a mail-action request (type 4), relayed unchanged by the
// engine's local proxy.
#pragma once

#include "libsvproto/MailAction.h"
#include "libsvproto/Response.h"

#include <list>
#include <string>

namespace tamrix {
namespace svproto {

class MailActionResponse : public Response {
public:
    MailActionResponse();
    ~MailActionResponse() override;

    // 403, at most 32 bytes: carried only
    std::string carried403;
    // 406, at most 255 elements: the mail actions that answer the request
    std::list<MailAction> actions;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
