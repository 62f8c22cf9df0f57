/*
 * At construction, one DnsBlacklist is built per configured blacklist, all on the one resolver,
 * and each is kept with its score in configuration order. At connect the lists are asked in turn.
 * Scores of listing lists are summed, and their zones are joined with commas for the notice. A sum
 * at or above the reject score records a DNSBL error, logs the notice and returns 2.
 */
#include "smtpin/DnsBlacklistCheck.h"

#include "common/Logging.h"
#include "libdebug/Exception.h"
#include "libdns/DnsBlacklist.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpVariables.h"
#include "smtpin/DnsBlacklistSettings.h"
#include "smtpin/SmtpMessages.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpin {

TAMRIX_LOG_MESSAGE(WARNING_DNSBL_ERROR, smtp::logging::LOG_SECTION_SMTP, log::levels::WARNING,
                   "[%(" + smtp::variables::VAR_SMTP_CONNECTION_ID + ")]   Dnsbl query failed for %(" +
                       smtp::variables::VAR_SMTP_PEER_IP + ") error \"%(" + smtp::variables::VAR_SMTP_ERROR + ")\"");

DnsBlacklistCheck::DnsBlacklistCheck(const DnsBlacklistSettings& settings, dns::Resolver& resolver)
    : m_rejectScore(settings.rejectScore)
{
    // Each blacklist object is owned by its entry through UniquePtr and lives as long as the
    // check.
    for (const DnsBlacklistSettings::Blacklist& blacklist : settings.blacklists)
        m_blacklists.emplace_back(base::UniquePtr<dns::DnsBlacklist>(new dns::DnsBlacklist(resolver, blacklist.config)),
                                  blacklist.score);
}

DnsBlacklistCheck::~DnsBlacklistCheck() = default;

unsigned int DnsBlacklistCheck::connect(smtp::SmtpResponse& response, const net::SocketAddress& peer)
{
    const std::string peerIp = peer.ip().toString();
    std::uint32_t score = 0;
    std::string zones;
    for (auto& blacklist : m_blacklists) {
        try {
            std::string zone;
            if (blacklist.first->check(peer.ip(), &zone)) {
                score += blacklist.second;
                // For example, zones "a" and "b" give "a,b".
                zones += (zones.empty() ? "" : ",") + zone;
            }
        } catch (...) {
            base::Bindings own;
            own.set(smtp::variables::VAR_SMTP_PEER_IP, peerIp);
            own.set(smtp::variables::VAR_SMTP_ERROR, debug::what());
            log().log(WARNING_DNSBL_ERROR, logBindings(own));
        }
    }
    // With scores 2 and 3 and a reject score of 4, one listing passes and both (5) refuse. With a
    // reject score of 0, every client is refused, even one that no list names.
    if (score < m_rejectScore)
        return 0;
    recordError(mgmt::REASON_DNSBL, "");
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_PEER_IP, peerIp);
    own.set(common::VAR_SMTP_DNSBL_ZONES, zones);
    own.set(common::VAR_SMTP_DNSBL_SCORE, score);
    log().log(common::NOTICE_DNSBL_REJECT, logBindings(own));
    setReply(response, SMTP_MSG_ACL_CONNECT_DENIED);
    // 2 refuses the connection and closes it.
    return 2;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
