// The client's AUTH relayed on a downstream connection: with the client's
// mechanism when the downstream server announced it or announced none,
// else with the lowest-numbered mechanism it announced (LOGIN credentials
// go out as PLAIN to a server offering only PLAIN). The credentials pass
// unchanged; a refusal is smtp::SmtpCommandFailed "AUTH" from the client.
#pragma once

#include "libbase/BitFlags.h"
#include "libsmtp/Auth.h"
#include "libsmtp/SaslMechanism.h"
#include "libsmtp/SmtpCommand.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

class AuthCommand : public smtp::SmtpCommand {
public:
    explicit AuthCommand(const smtp::Auth& auth);

    // The mechanism to relay with for a server announcing `announced`.
    static smtp::SaslMechanism relayMechanism(smtp::SaslMechanism own,
                                              const base::BitFlags<smtp::SaslMechanism, 32>& announced);

    void execute(smtp::SmtpClient& client) override;

private:
    smtp::Auth m_auth;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
