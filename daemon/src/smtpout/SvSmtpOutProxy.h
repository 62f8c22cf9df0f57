// The relay pools of a generation, one per configured name (filed when the
// module is built, only read afterwards, so lookups take no lock), and the
// pool factory: each pool's client factory gets, in this order of setup,
// the statistics subscription (with SNMP), the connect event and first
// greeting, the TLS policy and a second greeting (TLS not off). With SNMP
// every socket counts in its relay's service record and every finished
// transaction in the relay's statistics. A single server gets a pool of
// its own for one transaction. The relay sees the sender's HELO name only
// on a pool configured to pass it through.
//
// Failures: "smtp relay pool does not exist" (debug::Exception) for an
// unknown name, before any connection; the pools' own failures ("No server
// available: ..." and I/O) pass through and are not counted.
#pragma once

#include "smtpout/SmtpOutProxy.h"

#include <map>
#include <string>

namespace tamrix {
namespace smtp {
struct SmtpDeliveryReport;
}
namespace sorvane {
namespace mgmt {
class MgmtModule;
}
namespace smtpout {

struct SmtpOutConfig;

class SvSmtpOutProxy : public SmtpOutProxy {
public:
    // Both are kept by reference and must outlive the proxy.
    SvSmtpOutProxy(const SmtpOutConfig& config, mgmt::MgmtModule& mgmt);
    ~SvSmtpOutProxy() override;

    // Replaces a pool of the same name.
    void addPool(const std::string& name, const common::SmtpOutPoolConfig& settings);

    // SmtpOutProxy
    void execute(smtp::SmtpTransaction& transaction, const std::string& pool) override;
    void execute(smtp::SmtpTransaction& transaction, const net::HostPort& server) override;
    base::SharedPtr<smtp::SmtpClientPool> create(const common::SmtpOutPoolConfig& settings,
                                                 net::SocketFactory& socketFactory) override;

    // Over the process-wide socket factory.
    base::SharedPtr<smtp::SmtpClientPool> create(const common::SmtpOutPoolConfig& settings);
    base::SharedPtr<smtp::SmtpClientPool> acquire(const std::string& pool) const;
    base::SharedPtr<smtp::SmtpClientPool> acquire(const net::HostPort& server);
    // False for a name that is not configured.
    bool heloPassthrough(const std::string& pool) const;
    // Closes the idle connections of every pool, in name order.
    void flushPools();
    void record(const smtp::SmtpDeliveryReport& report);

private:
    void run(smtp::SmtpClientPool& pool, smtp::SmtpTransaction& transaction);

    const SmtpOutConfig& m_config;
    std::map<std::string, base::SharedPtr<smtp::SmtpClientPool>> m_pools;
    mgmt::MgmtModule& m_mgmt;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
