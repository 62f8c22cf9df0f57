// What the guardline check sent to the admission service at one stage of
// the dialogue: the stage (fixed by the constructor used), the client's
// address, the sender from MAIL on and the recipient at RCPT. A plain
// value. toSmtpCommand gives the stage's SMTP command for the error
// statistics ("" at connect); an unknown stage is a programming error.
#pragma once

#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpin {

enum GuardlineStage {
    GUARDLINE_STAGE_CONNECT = 0,
    GUARDLINE_STAGE_MAILFROM = 1,
    GUARDLINE_STAGE_RCPTTO = 2
};

std::string toSmtpCommand(GuardlineStage stage);

struct GuardlineEnvelope {
    explicit GuardlineEnvelope(const net::IpAddress& client);
    GuardlineEnvelope(const net::IpAddress& client, const net::EmailAddress& sender);
    GuardlineEnvelope(const net::IpAddress& client, const net::EmailAddress& sender,
                      const net::EmailAddress& recipient);

    GuardlineStage stage;
    net::IpAddress client;
    net::EmailAddress sender;
    net::EmailAddress recipient;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
