// Opens the connections of the antivirus client pool: connects to the
// configured address, reads the greeting and sets the configured options,
// all within the connect time-out (the connect, then afresh the dialogue).
// check() tells the pool whether an idle connection may be lent again. Any
// failure of create() passes to the caller and the half-made connection is
// closed.
#pragma once

#include "libantivirus/AviraSavapiConfig.h"
#include "libantivirus/SavapiClient.h"
#include "libbase/SharedPtr.h"
#include "libthread/SharedPoolFactory.h"

namespace tamrix {
namespace net {
class SocketFactory;
}

namespace antivirus {

class SavapiClientFactory : public thread::SharedPoolFactory<SavapiClient> {
public:
    SavapiClientFactory(const base::SharedPtr<net::SocketFactory>& sockets, const AviraSavapiConfig& config);
    ~SavapiClientFactory() override;

    // Options in this order: PRODUCT, SCAN_TIMEOUT, the detection set,
    // ARCHIVE_SCAN, ARCHIVE_MAX_REC, ARCHIVE_MAX_COUNT, ARCHIVE_MAX_SIZE.
    base::SharedPtr<SavapiClient> create() override;
    bool check(SavapiClient& client) override;

private:
    base::SharedPtr<net::SocketFactory> m_sockets;
    AviraSavapiConfig m_config;
};

} // namespace antivirus
} // namespace tamrix
