// The scan configuration of the spam engine: the product text, the working
// directory, the classification-database servers (by priority, in the
// order added), the SOCKS proxy with its credentials, the dangerous-
// extension list, the GTUBE switch, the virus-scanner settings, the prefix
// of generated mail ids and the log the engine writes to. Filled by the
// command-line groups and the configuration sections, copied whole; an
// engine is made from it.
//
// It owns one C configuration of the engine's interface; every value lives
// there, so what the engine checks is what a setter refuses: a refused
// setting throws the SdkError subclass of the engine's code with its text
// ("Antivir port must not be 0.", "Svdb host name must not be empty.", ...)
// and keeps its old value. A fresh configuration holds the engine's
// defaults and no server. Whether the whole is usable is decided when an
// engine is made from it.
//
// Logging: setLog() keeps a copy of the log and points the engine at that
// copy. A copy of a configuration without a setLog() of its own keeps
// logging into its source's log, so the source must outlive every engine
// made from it or from such a copy.
#pragma once

#include "libbase/UniquePtr.h"
#include "libio/Path.h"
#include "libnet/HostPort.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

struct SvConfig_s;

namespace tamrix {
namespace log {
class Log;
}
namespace sdkpp {

class Engine;

class Config {
public:
    typedef std::map<std::uint32_t, std::list<net::HostPort>> Servers;
    typedef std::vector<std::string> Extensions;
    struct Implementation;

    // The longest product text the engine takes.
    static constexpr std::size_t MAX_PRODUCT_LENGTH = 30;

    explicit Config(const std::string& product);
    Config(const Config& other);
    Config& operator=(const Config& other);
    // Adopts a ready record: the engine's view of its own configuration.
    explicit Config(base::UniquePtr<Implementation> implementation);
    ~Config();
    void swap(Config& other) noexcept;

    void setLog(const log::Log& log);

    std::string product() const;
    void setIdPrefix(const std::string& prefix);
    std::string idPrefix() const;
    void setWorkDirectory(const io::Path& path);
    io::Path workDirectory() const;

    void addSvdb(const net::HostPort& server, std::uint32_t priority);
    void clearSvdbs();
    // Clears, then adds by ascending priority and in list order; servers
    // added before a refused one stay.
    void setSvdbs(const Servers& servers);
    Servers svdbs() const;

    // The client's RSA private key and the server's RSA public key, PKCS#1
    // DER (see readSvdbKeyFile); both or neither. The getters give them
    // back for the classification-database settings, empty when unset.
    void setSvdbKeys(const std::string& clientKey, const std::string& serverKey);
    std::string svdbClientKey() const;
    std::string svdbServerKey() const;
    // The installation's identification, sent when a session connects.
    void setSvdbClientIdentity(const std::string& identity);
    std::string svdbClientIdentity() const;
    // The mailing id is XORed with these four bytes, most significant first.
    void setMailingIdKey(std::uint32_t key);
    std::uint32_t mailingIdKey() const;

    void setSocksProxy(const net::HostPort& proxy);
    // An empty host and port 0 when none was set.
    net::HostPort socksProxy() const;
    // Two empty texts remove the credentials.
    void setSocksProxyCredentials(const std::string& user, const std::string& password);
    std::string socksProxyUsername() const;
    std::string socksProxyPassword() const;

    // Joined with ", " and split at "," again (pieces trimmed, empty ones
    // kept).
    void setDangerousExtensions(const Extensions& extensions);
    Extensions dangerousExtensions() const;
    void setEnableGtube(bool enable);
    bool gtubeEnabled() const;

    void setEnableAntivir(bool enable);
    bool antivirEnabled() const;
    void setAntivirPort(std::uint16_t port);
    std::uint16_t antivirPort() const;
    // Empty entries are dropped first; a list with no other entry switches
    // on scanning every attachment and keeps the old list, any other list
    // replaces it and leaves that switch as it was.
    void setAntivirExtensions(const Extensions& extensions);
    Extensions antivirExtensions() const;
    void setAntivirScanAlways(bool always);
    bool antivirScanAlways() const;
    void setAntivirMaxPoolSize(std::uint32_t size);
    std::uint32_t antivirMaxPoolSize() const;
    void setAntivirMaxScanDepth(std::uint32_t depth);
    std::uint32_t antivirMaxScanDepth() const;
    // The engine keeps 32 bits.
    void setAntivirArcMaxFileSize(long size);
    long antivirArcMaxFileSize() const;

private:
    friend class Engine;

    SvConfig_s* writable();
    const SvConfig_s* handle() const;
    [[noreturn]] void failed(const char* file, unsigned int line) const;

    base::UniquePtr<Implementation> m_implementation;
};

} // namespace sdkpp
} // namespace tamrix
