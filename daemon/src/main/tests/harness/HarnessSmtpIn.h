// The inbound SMTP service of the harness until the real module lands: a
// fiber server over the SMTP engine that accepts every mail and drops it,
// built and handed over the way the real module is (a successor takes over
// the predecessor's listening sockets, which stay open; without one it
// listens on the configured addresses). Its server runs on a thread of its
// own from start() until the server's loop ends.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libserver/ProtocolFactory.h"
#include "libsmtp/SmtpProtocolConfig.h"
#include "main/SmtpInKind.h"

namespace tamrix {
namespace server {
class ScheduledServer;
}
namespace thread {
class Thread;
}
namespace sorvane {
namespace config {
class Config;
}
namespace test {

class HarnessSmtpIn : public SmtpInKind {
public:
    HarnessSmtpIn(const config::Config& config, const HarnessSmtpIn* predecessor);
    ~HarnessSmtpIn() override;

    void start() override;
    void shutdown() override;
    void shutdown(server::ShutdownMode mode) override;
    void wait() override;
    bool isAlive() const override;
    std::uint32_t errors() const override;
    void setArbiter(arbiter::ArbiterProxy&) override {}
    void setSmtpOut(smtpout::SmtpOutProxy&) override {}
    void setLocalDomainQuery(base::SharedPtr<policy::LocalDomainQuery>) override {}
    void setRecipientQuery(base::SharedPtr<policy::RecipientQuery>) override {}
    void setBlacklistQuery(base::SharedPtr<policy::BlacklistQuery>) override {}
    void setBatvPolicyQuery(base::SharedPtr<policy::BatvPolicyQuery>) override {}
    void setTlsPolicyQuery(base::SharedPtr<policy::TlsPolicyQuery>) override {}
    void setCertificateQuery(base::SharedPtr<policy::CertificateQuery>) override {}

private:
    class Sessions : public server::ProtocolFactory {
    public:
        explicit Sessions(const smtp::SmtpProtocolConfig& config) : m_config(config) {}
        base::SharedPtr<server::Protocol> create(base::SharedPtr<net::Socket> socket) override;

    private:
        const smtp::SmtpProtocolConfig m_config;
    };

    Sessions m_sessions;
    base::UniquePtr<server::ScheduledServer> m_server;
    base::SharedPtr<thread::Thread> m_thread;
};

} // namespace test
} // namespace sorvane
} // namespace tamrix
