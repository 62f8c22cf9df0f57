/*
 * Relays the client's AUTH on a downstream connection, choosing a mechanism from the server's
 * announced set. relayMechanism() is static and used by execute().
 */
#include "smtpin/AuthCommand.h"

#include "libsmtp/SmtpClient.h"
#include "libsmtp/SmtpProfile.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

AuthCommand::AuthCommand(const smtp::Auth& auth) : m_auth(auth) {}

smtp::SaslMechanism AuthCommand::relayMechanism(smtp::SaslMechanism own,
                                                const base::BitFlags<smtp::SaslMechanism, 32>& announced)
{
    if (announced.empty() || announced.isSet(own))
        return own;
    // Scans from 0 up, so the lowest-numbered announced mechanism wins; if no announced bit is
    // below SASL_MECHANISM_COUNT, the client's own is kept.
    for (unsigned int m = 0; m < smtp::SASL_MECHANISM_COUNT; ++m)
        if (announced.isSet(static_cast<smtp::SaslMechanism>(m)))
            return static_cast<smtp::SaslMechanism>(m);
    return own;
}

void AuthCommand::execute(smtp::SmtpClient& client)
{
    // A copy, so m_auth keeps the client's mechanism if the command runs again.
    smtp::Auth relayed = m_auth;
    relayed.mechanism = relayMechanism(m_auth.mechanism, client.serverProfile().authMechanisms);
    client.sendAuth(relayed);
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
