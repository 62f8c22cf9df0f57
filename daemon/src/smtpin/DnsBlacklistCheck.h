// Scores a connecting client against the configured DNS blacklists: every
// blacklist that lists the client's address adds its weight once, and a sum
// at or above the reject score refuses the connection with 550 "Access
// denied" and closes it. A blacklist whose lookup fails is logged and
// skipped, so failures alone never refuse a client. Clients that are not
// IPv4 are not looked up. Given the settings (copied) and the generation's
// resolver, which outlives the check; each lookup parks the connection's
// fiber.
#pragma once

#include "libbase/UniquePtr.h"
#include "liblog/MessageInfo.h"
#include "smtpin/EventListener.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tamrix {
namespace dns {
class DnsBlacklist;
class Resolver;
} // namespace dns

namespace sorvane {
namespace smtpin {

struct DnsBlacklistSettings;

extern const log::MessageName WARNING_DNSBL_ERROR;

class DnsBlacklistCheck : public EventListener {
public:
    DnsBlacklistCheck(const DnsBlacklistSettings& settings, dns::Resolver& resolver);
    ~DnsBlacklistCheck() override;

    // smtp::SmtpEventListener
    unsigned int connect(smtp::SmtpResponse& response, const net::SocketAddress& peer) override;

private:
    std::vector<std::pair<base::UniquePtr<dns::DnsBlacklist>, std::uint32_t>> m_blacklists;
    const std::uint32_t m_rejectScore;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
