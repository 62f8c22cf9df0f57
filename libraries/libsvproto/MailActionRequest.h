// The mail-action request (type 4): asks for the mail actions that apply to
// one recipient of a mail of a given type. Only relayed by the engine's local
// proxy.
#pragma once

#include "libnet/IpAddress.h"
#include "libsvproto/MailType.h"
#include "libsvproto/Request.h"

#include <string>

namespace tamrix {
namespace svproto {

class MailActionRequest : public Request {
public:
    MailActionRequest();
    ~MailActionRequest() override;

    // 400, at most 128 bytes: local part of the recipient
    std::string recipientLocalpart;
    // 401, at most 255 bytes: domain of the recipient
    std::string recipientDomain;
    // 402: mail-type code of the classification
    MailType mailType{};
    // 507: local part of the envelope sender
    std::string senderLocalpart;
    // 508: its domain
    std::string senderDomain;
    // 541: address of the connecting client
    net::IpAddress clientIp;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
