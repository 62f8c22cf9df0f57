// The scan configuration of the spam engine as a plain value: the product
// text, the working directory, the classification-database servers (by
// priority, in the order added), the SOCKS proxy with its credentials, the
// dangerous-extension list, the GTUBE switch, the virus-scanner settings
// and the prefix of generated mail ids. Filled by the command-line groups
// and the configuration sections, copied whole.
//
// Each setter checks its own argument and throws InvalidArgumentError with
// the engine's text: "Product string must not be empty.", "Product string
// must not be longer than 30 characters.", "Working directory path must
// not be empty.", "Svdb host name must not be empty.", "Svdb port must not
// be 0.", "SOCKS proxy host name must not be empty.", "SOCKS proxy port
// must not be 0.", "SOCKS proxy password requires username to be set.",
// "Antivir port must not be 0."; a refused setting keeps its old value.
// Whether the whole is usable (servers, working directory) is decided where
// the configuration is validated. There are no built-in servers.
#pragma once

#include "libio/Path.h"
#include "libnet/HostPort.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace sdkpp {

class Config {
public:
    typedef std::map<std::uint32_t, std::list<net::HostPort>> Servers;
    typedef std::vector<std::string> Extensions;

    // The longest product text the engine takes.
    static constexpr std::size_t MAX_PRODUCT_LENGTH = 30;
    static constexpr std::uint16_t DEFAULT_ANTIVIR_PORT = 55556;
    static constexpr std::uint32_t DEFAULT_ANTIVIR_SCAN_DEPTH = 5;
    static constexpr std::uint32_t DEFAULT_ANTIVIR_MAX_POOL_SIZE = 3;
    static const char* const DEFAULT_DANGEROUS_EXTENSIONS;
    static const char* const DEFAULT_ANTIVIR_EXTENSIONS;

    explicit Config(const std::string& product);

    const std::string& product() const { return m_product; }
    void setIdPrefix(const std::string& prefix) { m_idPrefix = prefix; }
    const std::string& idPrefix() const { return m_idPrefix; }
    void setWorkDirectory(const io::Path& path);
    io::Path workDirectory() const { return io::Path(m_workDirectory); }

    void addSvdb(const net::HostPort& server, std::uint32_t priority);
    void clearSvdbs() { m_svdbs.clear(); }
    // Clears, then adds by ascending priority and in list order; servers
    // added before a refused one stay.
    void setSvdbs(const Servers& servers);
    Servers svdbs() const;

    void setSocksProxy(const net::HostPort& proxy);
    // An empty host and port 0 when none was set.
    net::HostPort socksProxy() const { return m_socksProxy; }
    // Two empty texts remove the credentials.
    void setSocksProxyCredentials(const std::string& user, const std::string& password);
    const std::string& socksProxyUsername() const { return m_socksUser; }
    const std::string& socksProxyPassword() const { return m_socksPassword; }

    // Joined with ", " and split at "," again (pieces trimmed, empty ones
    // kept).
    void setDangerousExtensions(const Extensions& extensions);
    Extensions dangerousExtensions() const;
    void setEnableGtube(bool enable) { m_gtube = enable; }
    bool gtubeEnabled() const { return m_gtube; }

    void setEnableAntivir(bool enable) { m_antivir = enable; }
    bool antivirEnabled() const { return m_antivir; }
    void setAntivirPort(std::uint16_t port);
    std::uint16_t antivirPort() const { return m_antivirPort; }
    // An empty list, or one whose first entry is empty, switches on
    // scanning every attachment and keeps the list.
    void setAntivirExtensions(const Extensions& extensions);
    Extensions antivirExtensions() const;
    void setAntivirScanAlways(bool always) { m_antivirScanAlways = always; }
    bool antivirScanAlways() const { return m_antivirScanAlways; }
    void setAntivirMaxPoolSize(std::uint32_t size) { m_antivirMaxPoolSize = size; }
    std::uint32_t antivirMaxPoolSize() const { return m_antivirMaxPoolSize; }
    void setAntivirMaxScanDepth(std::uint32_t depth) { m_antivirScanDepth = depth; }
    std::uint32_t antivirMaxScanDepth() const { return m_antivirScanDepth; }
    // The engine keeps 32 bits.
    void setAntivirArcMaxFileSize(long size) { m_antivirArcMaxFileSize = static_cast<std::uint32_t>(size); }
    long antivirArcMaxFileSize() const { return m_antivirArcMaxFileSize; }

private:
    struct Server {
        net::HostPort server;
        std::uint32_t priority;
    };

    std::string m_product;
    std::string m_workDirectory;
    std::vector<Server> m_svdbs;
    net::HostPort m_socksProxy;
    std::string m_socksUser;
    std::string m_socksPassword;
    std::string m_dangerousExtensions;
    bool m_gtube;
    bool m_antivir;
    std::uint16_t m_antivirPort;
    std::uint32_t m_antivirScanDepth;
    std::string m_antivirExtensions;
    bool m_antivirScanAlways;
    std::uint32_t m_antivirMaxPoolSize;
    std::uint32_t m_antivirArcMaxFileSize;
    std::string m_idPrefix;
};

} // namespace sdkpp
} // namespace tamrix
