// The inbound SMTP service as a generation holds it. shutdown(mode) stops
// accepting and returns at once: SHUTDOWN_LISTENERS lets the open
// connections finish (the hand-over's drain), SHUTDOWN_ALL also ends them
// (shutdown() is that mode); a further call only repeats the request.
// errors() is the number of server failures since the previous call and
// resets the count. The setters hand proxies and queries to the
// connections made from then on; the proxies must outlive the module.
#pragma once

#include "common/Module.h"
#include "libbase/SharedPtr.h"
#include "libserver/ShutdownMode.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace arbiter {
class ArbiterProxy;
}
namespace smtpout {
class SmtpOutProxy;
}
namespace policy {
class BatvPolicyQuery;
class BlacklistQuery;
class CertificateQuery;
class LocalDomainQuery;
class RecipientQuery;
class TlsPolicyQuery;
} // namespace policy

class SmtpInKind : public common::Module {
public:
    using common::Module::shutdown;
    virtual void shutdown(server::ShutdownMode mode) = 0;
    virtual bool isAlive() const = 0;
    virtual std::uint32_t errors() const = 0;
    virtual void setArbiter(arbiter::ArbiterProxy& proxy) = 0;
    virtual void setSmtpOut(smtpout::SmtpOutProxy& proxy) = 0;
    virtual void setLocalDomainQuery(base::SharedPtr<policy::LocalDomainQuery> query) = 0;
    virtual void setRecipientQuery(base::SharedPtr<policy::RecipientQuery> query) = 0;
    virtual void setBlacklistQuery(base::SharedPtr<policy::BlacklistQuery> query) = 0;
    virtual void setBatvPolicyQuery(base::SharedPtr<policy::BatvPolicyQuery> query) = 0;
    virtual void setTlsPolicyQuery(base::SharedPtr<policy::TlsPolicyQuery> query) = 0;
    virtual void setCertificateQuery(base::SharedPtr<policy::CertificateQuery> query) = 0;
};

} // namespace sorvane
} // namespace tamrix
