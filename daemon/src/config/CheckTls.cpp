#include "config/Checks.h"

#include "config/Config.h"
#include "libbase/UniquePtr.h"
#include "libdebug/Exception.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"
#include "libssl/Certificate.h"
#include "libssl/PrivateKey.h"
#include "libssl/SecureSocketConfig.h"
#include "libssl/SecureSocketManager.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {

namespace {

// The result is one line: a stack of library errors comes one per line.
std::string oneLine(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        if (c == '\n')
            line += "; ";
        else if (c != '\r')
            line += c;
    }
    return line;
}

// Why a certificate that could be read and the configured key cannot serve
// together.
std::string causeWithCertificate(const ssl::Certificate& certificate, const smtpin::TlsSettings& tls,
                                 const std::string& refusal)
{
    if (!tls.PrivateKey.isSet())
        return oneLine(refusal);
    ssl::PrivateKey key;
    try {
        key = ssl::PrivateKey(tls.PrivateKey.value());
    } catch (const debug::Exception& e) {
        return "cannot read the private key: " + oneLine(e.message());
    }
    if (!key.matches(certificate))
        return "the private key does not match the certificate";
    return oneLine(refusal);
}

// Why the files that a TLS context refused cannot serve: which of them
// cannot be read, or that they do not belong together. Only asked after a
// refusal, so that an encrypted key asks for its pass phrase once when all
// is well.
std::string causeOfRefusal(const smtpin::TlsSettings& tls, const std::string& refusal)
{
    base::UniquePtr<ssl::Certificate> certificate;
    try {
        certificate = base::make_unique<ssl::Certificate>(tls.Certificate.value());
    } catch (const debug::Exception& e) {
        return "cannot read the certificate: " + oneLine(e.message());
    }
    return causeWithCertificate(*certificate, tls, refusal);
}

} // namespace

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
    try {
        ssl::SecureSocketManager::create(settings);
    } catch (const debug::Exception& e) {
        io::g_stdout << "Failed: " << causeOfRefusal(tls, e.message()) << "\n" << io::output_shims::flush;
        return false;
    }
    io::g_stdout << "OK\n" << io::output_shims::flush;
    return true;
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
