#include "config/Checks.h"

#include "config/Config.h"
#include "libdebug/Exception.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"
#include "libssl/SecureSocketConfig.h"
#include "libssl/SecureSocketManager.h"

namespace tamrix {
namespace sorvane {
namespace config {

bool checkTls(const Config& config)
{
    const smtpin::TlsSettings& tls = config.smtpin.tls;
    if (!tls.Certificate.isSet()) {
        io::g_stdout << "No certificate file.\n" << io::output_shims::flush;
        return true;
    }
    io::g_stdout << "Certificate: " << tls.Certificate.value().toString() << "\n";
    if (tls.PrivateKey.isSet())
        io::g_stdout << "Private Key: " << tls.PrivateKey.value().toString() << "\n";
    io::g_stdout << io::output_shims::flush;
    ssl::SecureSocketConfig settings;
    settings.certificate = tls.Certificate;
    settings.privateKey = tls.PrivateKey;
    bool loaded = true;
    try {
        ssl::SecureSocketManager::create(settings);
    } catch (const debug::Exception&) {
        loaded = false;
    }
    io::g_stdout << (loaded ? "OK\n" : "Failed\n") << io::output_shims::flush;
    return loaded;
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
