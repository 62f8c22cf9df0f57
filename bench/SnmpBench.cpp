// Measures what the SNMP connection table costs the SMTP side: inbound
// connection records opened and closed one after another while the table
// of open connections holds many other rows (default 10,000), once with
// the table attached to an agent engine and once without, so the
// difference is the table's share. Each closed connection drops its row,
// which the table finds by a key-to-row index. Prints microseconds per
// open-and-close and the ratio attached / detached. Arguments: the rows
// held (default 10000) and the connections opened and closed (default
// 2000). Opens no socket; ends by itself.
#include "libbase/SharedPtr.h"
#include "libbase/StringTools.h"
#include "libbase/Timestamp.h"
#include "libmgmt/Monitor.h"
#include "libmgmt/snmp/TableImpl.h"
#include "libsnmp/engine/Engine.h"
#include "libsnmp/udp/ServerConfig.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/SmtpConnectionRecord.h"
#include "mgmt/Variables.h"
#include "snmp/ObjectIds.h"
#include "snmp/SmtpConnection.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tamrix;

namespace {

using ConnectionTable = mgmt::snmp::impl::Table<std::string, sorvane::mgmt::SmtpConnectionInfo>;

std::string connectionId(unsigned long n)
{
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "7f000001%04lx-c0000207%04lx", n % 65536, n / 65536);
    return base::generateUniqueId(suffix);
}

// Microseconds per connection opened and closed beside `held` open ones.
double measure(bool attached, unsigned long held, unsigned long cycles)
{
    sorvane::mgmt::MgmtModule management("", "0000000000000000000000000000000000000000");
    snmp::udp::ServerConfig config;
    snmp::engine::Engine engine(config);
    if (attached)
        engine.add(sorvane::snmp::OID_SMTP_CONNECTION_IN,
                   base::SharedPtr<snmp::table::Table>(base::make_shared<ConnectionTable>(
                       base::ReferenceWrapper<mgmt::Monitor>(management.monitor), sorvane::mgmt::VAR_SMTP_CONNECTION_IN,
                       base::make_shared<sorvane::snmp::SmtpConnection>(sorvane::mgmt::DIRECTION_IN))));
    std::vector<base::SharedPtr<sorvane::mgmt::SmtpConnectionRecord>> open;
    for (unsigned long n = 0; n < held; ++n)
        open.push_back(management.createConnectionIn(connectionId(n)));
    const base::Timestamp start = base::Timestamp::now();
    for (unsigned long n = 0; n < cycles; ++n) {
        base::SharedPtr<sorvane::mgmt::SmtpConnectionRecord> record =
            management.createConnectionIn(connectionId(held + n));
        record->info()->commands.increment(1);
    }
    return (base::Timestamp::now() - start) * 1e6 / static_cast<double>(cycles);
}

} // namespace

int main(int argc, char** argv)
{
    const unsigned long held = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const unsigned long cycles = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2000;
    if (cycles == 0) {
        std::fprintf(stderr, "usage: %s [rows held] [connections]\n", argv[0]);
        return 2;
    }
    const double detached = measure(false, held, cycles);
    const double attached = measure(true, held, cycles);
    std::printf("rows held %lu, connections %lu\n", held, cycles);
    std::printf("without table: %.2f us per connection\n", detached);
    std::printf("with table:    %.2f us per connection (x%.1f)\n", attached, attached / detached);
    return 0;
}
