// The settings of one relay pool that the outbound relay pools and the
// inbound service's own relay share: the client factory (servers by
// priority, HELO name, time-outs, client flags), the client pool, the TLS
// requirement towards the relays and the trust store for their
// certificates. A plain record: the HELO name starts empty (the
// configuration later gives it the SMTP server's host name) and the store
// starts as a new, empty one, which copies of the record share.
#pragma once

#include "common/Encryption.h"
#include "libbase/SharedPtr.h"
#include "libsmtp/SmtpClientFactoryConfig.h"
#include "libsmtp/SmtpClientPoolConfig.h"
#include "libssl/CertificateStore.h"

namespace tamrix {
namespace sorvane {
namespace common {

struct SmtpOutPoolConfig {
    SmtpOutPoolConfig();

    smtp::SmtpClientFactoryConfig factory;
    smtp::SmtpClientPoolConfig pool;
    Encryption encryption;
    base::SharedPtr<ssl::CertificateStore> certificates;
};

} // namespace common
} // namespace sorvane
} // namespace tamrix
