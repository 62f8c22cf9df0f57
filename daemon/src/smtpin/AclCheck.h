// The access-list check, first of the chain: refuses (and closes) a client
// that may not connect, refuses XCLIENT and XFORWARD from clients without
// that right (the session goes on), and refuses recipients outside the
// local domains unless the client may relay. Given the generation's access
// lists and local-domain query. The connect and the proxy rights are those
// of the connecting address; the relay right follows the address a proxy
// announced with XCLIENT, as the other checks judge that address. A failing
// local-domain query answers that one recipient with 451.
#pragma once

#include "libbase/SharedPtr.h"
#include "liblog/MessageInfo.h"
#include "smtpin/EventListener.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace policy {
class LocalDomainQuery;
}

namespace smtpin {

struct AclSettings;

extern const log::MessageName WARNING_LOCAL_DOMAIN_CHECK_ERROR;

class AclCheck : public EventListener {
public:
    AclCheck(const AclSettings& settings, base::SharedPtr<policy::LocalDomainQuery> query);
    ~AclCheck() override;

    // smtp::SmtpEventListener
    unsigned int connect(smtp::SmtpResponse& response, const net::SocketAddress& peer) override;
    unsigned int xclient(smtp::SmtpResponse& response, const smtp::Xclient& xclient) override;
    unsigned int xforward(smtp::SmtpResponse& response, const smtp::Xforward& xforward) override;
    using smtp::SmtpEventListener::recipient;
    unsigned int recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                           const Parameters& parameters) override;

private:
    bool mayRelay() const;

    const AclSettings& m_settings;
    base::SharedPtr<policy::LocalDomainQuery> m_query;
    std::uint32_t m_permissions;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
