/*
 * Works out the client's permission bits once at connect, from AclSettings, and keeps them in
 * m_permissions; xclient() and xforward() then only test those bits, so their answers depend on
 * connect having run for the session. A recipient passes if it is the postmaster, if the
 * local-domain query calls its domain local, or if mayRelay() finds the relay bit for the
 * envelope's check address. Each handler returns 0 to accept and 1 to refuse that one command; a
 * refused connect returns 2.
 */
#include "smtpin/AclCheck.h"

#include "common/Logging.h"
#include "libdebug/Exception.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libnet/DomainName.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpVariables.h"
#include "policy/LocalDomainQuery.h"
#include "smtpin/AclSettings.h"
#include "smtpin/SmtpMessages.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

TAMRIX_LOG_MESSAGE(WARNING_LOCAL_DOMAIN_CHECK_ERROR, smtp::logging::LOG_SECTION_SMTP, log::levels::WARNING,
                   "Local domain check via %(" + common::VAR_SMTP_QUERY_SOURCE + ") failed \"%(" +
                       smtp::variables::VAR_SMTP_MESSAGE + ")\"");

// m_permissions starts at 0, so XCLIENT and XFORWARD are refused until connect() has stored the
// client's bits.
AclCheck::AclCheck(const AclSettings& settings, base::SharedPtr<policy::LocalDomainQuery> query)
    : m_settings(settings), m_query(std::move(query)), m_permissions(0)
{
}

AclCheck::~AclCheck() = default;

unsigned int AclCheck::connect(smtp::SmtpResponse& response, const net::SocketAddress& peer)
{
    m_permissions = m_settings.getPermissions(peer.ip());
    if (m_permissions & AclSettings::PERMISSION_CONNECT)
        return 0;
    // No command has been sent yet at connect, so the error is recorded with an empty command
    // name.
    recordError(mgmt::REASON_ACCESS_LIST, "");
    log().log(common::NOTICE_ACL_CONNECT_DENIED, logBindings());
    setReply(response, SMTP_MSG_ACL_CONNECT_DENIED);
    return 2;
}

unsigned int AclCheck::xclient(smtp::SmtpResponse& response, const smtp::Xclient&)
{
    if (m_permissions & AclSettings::PERMISSION_XCLIENT)
        return 0;
    log().log(common::NOTICE_ACL_XCLIENT_DENIED, logBindings());
    setReply(response, SMTP_MSG_ACL_XCLIENT_DENIED);
    // Returning 1 refuses only this command, unlike the 2 of a refused connect.
    return 1;
}

unsigned int AclCheck::xforward(smtp::SmtpResponse& response, const smtp::Xforward&)
{
    if (m_permissions & AclSettings::PERMISSION_XFORWARD)
        return 0;
    log().log(common::NOTICE_ACL_XFORWARD_DENIED, logBindings());
    setReply(response, SMTP_MSG_ACL_XFORWARD_DENIED);
    return 1;
}

bool AclCheck::mayRelay() const
{
    // A proxy's announced client relays by its own right, as every later
    // check judges that address too.
    const std::uint32_t permissions =
        envelope() ? m_settings.getPermissions(envelope()->peerForChecks().ip()) : m_permissions;
    return (permissions & AclSettings::PERMISSION_RELAY) != 0;
}

unsigned int AclCheck::recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                                 const Parameters&)
{
    // The postmaster is accepted before any domain lookup, so it needs neither a local domain nor
    // the relay right.
    if (address.isPostmaster())
        return 0;
    bool local = false;
    try {
        local = m_query->isLocalDomain(net::DomainName(address.domain()));
    } catch (const debug::InvalidArgumentException&) {
        local = false;
    } catch (...) {
        base::Bindings own;
        own.set(common::VAR_SMTP_QUERY_SOURCE, m_query->source());
        own.set(smtp::variables::VAR_SMTP_MESSAGE, debug::what());
        log().log(WARNING_LOCAL_DOMAIN_CHECK_ERROR, logBindings(own));
        setReply(response, smtp::SMTP_MSG_LOCAL_ERROR);
        return 1;
    }
    if (local || mayRelay())
        return 0;
    // Only recipients that are neither local nor relayable reach this point, counted as
    // access-list errors on RCPT.
    recordError(mgmt::REASON_ACCESS_LIST, "RCPT");
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_RCPTTO, address.toString());
    log().log(common::NOTICE_ACL_RELAY_DENIED, logBindings(own));
    setReply(response, SMTP_MSG_ACL_RELAY_DENIED);
    return 1;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
