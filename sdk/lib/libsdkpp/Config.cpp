/*
 * Wraps the engine's C configuration handle in a C++ value. Each setter forwards to an sv_config_
 * call on the writable handle and turns a result other than SV_OK into an exception through fail.
 * Each getter reads through the read handle and, where the engine may return null, gives an empty
 * string instead. An Implementation either owns a handle, released by sv_config_destroy, or views
 * one owned elsewhere, and read points to whichever is in use. Copies clone the engine handle, so
 * they never share settings, and assignment is copy-and-swap.
 */
#include "libsdkpp/Config.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libsdk/ConfigHandle.h"
#include "libsdkpp/ConfigImplementation.h"
#include "libsdkpp/Fail.h"
#include "libsdkpp/SdkError.h"
#include "libsdkpp/SdkppLogging.h"

#include <utility>

namespace tamrix {
namespace sdkpp {

namespace {

struct DestroyConfigHandle {
    // Deleter for the owned handle; it releases it through sv_config_destroy.
    void operator()(SvConfig_s* config) const { sv_config_destroy(config); }
};

std::string joinedExtensions(const Config::Extensions& extensions)
{
    // Joins with ", ", so {"exe", "com"} becomes "exe, com", the form splitAtCommas reads back.
    return base::join(extensions.begin(), extensions.end(), ", ");
}

// Every piece between two commas, trimmed; empty ones stay.
Config::Extensions splitAtCommas(const char* text)
{
    Config::Extensions pieces;
    // A null list reads as an empty text. Trimming turns " exe, com" into "exe" and "com"; ", exe"
    // gives "" and "exe".
    base::splitString(text != nullptr ? text : "", pieces, ",",
                      base::BitFlags<base::SplitStringOptions>(base::TRIM_FIELDS));
    return pieces;
}

} // namespace

// read stays null until owning or viewing sets it.
Config::Implementation::Implementation() : read(nullptr) {}

base::UniquePtr<Config::Implementation> Config::Implementation::owning(SvConfig_s* config)
{
    // A null from sv_config_create or sv_config_clone is taken as lack of memory and throws before
    // anything is owned.
    if (config == nullptr)
        throw SdkError("Out of memory", __FILE__, __LINE__);
    // The handle is put under ownership before the Implementation is allocated, so if that
    // allocation throws the handle is still destroyed.
    base::UniquePtr<SvConfig_s> owned(config, base::make_destructor(config, DestroyConfigHandle()));
    base::UniquePtr<Implementation> implementation(new Implementation);
    implementation->owned = std::move(owned);
    // For an owned handle, read and owned point at the same handle.
    implementation->read = config;
    return implementation;
}

base::UniquePtr<Config::Implementation> Config::Implementation::viewing(const SvConfig_s* config)
{
    // A view owns nothing, so any setter called on it fails the assertion in writable.
    TAMRIX_ASSERT(config != 0);
    base::UniquePtr<Implementation> implementation(new Implementation);
    implementation->read = config;
    return implementation;
}

Config::Config(const std::string& product) : m_implementation(Implementation::owning(sv_config_create()))
{
    // The product string is set right after creation. If it fails, the exception from failed
    // leaves m_implementation already built, so the new handle is freed.
    if (sv_config_setProductString(writable(), product.c_str()) != SV_OK)
        failed(__FILE__, __LINE__);
}

// Clones other's handle whether other owns or views it, so every copy owns a handle and can be
// written.
Config::Config(const Config& other) : m_implementation(Implementation::owning(sv_config_clone(other.handle()))) {}

Config& Config::operator=(const Config& other)
{
    // Cloning happens before anything changes, so if it throws *this stays as it was.
    Config copy(other);
    swap(copy);
    return *this;
}

Config::Config(base::UniquePtr<Implementation> implementation) : m_implementation(std::move(implementation)) {}

Config::~Config() = default;

void Config::swap(Config& other) noexcept
{
    // Only the Implementation pointers move, so the engine handles and the log address stay where
    // they are.
    std::swap(m_implementation, other.m_implementation);
}

SvConfig_s* Config::writable()
{
    // Only a Config that owns its handle may be changed.
    TAMRIX_ASSERT(m_implementation->owned.get() != 0);
    return m_implementation->owned.get();
}

const SvConfig_s* Config::handle() const
{
    return m_implementation->read;
}

void Config::failed(const char* file, unsigned int line) const
{
    // Passes the handle and source location to fail. Callers use this after an sv_config_ call
    // reports an error or returns null.
    fail(handle(), file, line);
}

void Config::setLog(const log::Log& log)
{
    // The log is stored in the heap Implementation first, so the context pointer handed to the
    // engine stays valid as long as the Implementation lives, swaps included.
    m_implementation->log = log;
    if (sv_config_setLogContext(writable(), &m_implementation->log) != SV_OK)
        failed(__FILE__, __LINE__);
    // The callback is set after the context and its result is not checked.
    sv_config_setLogCallback(writable(), &logFromEngine);
}

std::string Config::product() const
{
    const char* text = sv_config_getProductString(handle());
    if (text == nullptr)
        failed(__FILE__, __LINE__);
    return text;
}

void Config::setIdPrefix(const std::string& prefix)
{
    sv_config_setIDPrefix(writable(), prefix.c_str());
}

std::string Config::idPrefix() const
{
    return sv_config_getIDPrefix(handle());
}

void Config::setWorkDirectory(const io::Path& path)
{
    if (sv_config_setWorkDirectory(writable(), path.toString().c_str()) != SV_OK)
        failed(__FILE__, __LINE__);
}

io::Path Config::workDirectory() const
{
    const char* text = sv_config_getWorkDirectory(handle());
    if (text == nullptr)
        failed(__FILE__, __LINE__);
    return io::Path(text);
}

void Config::addSvdb(const net::HostPort& server, std::uint32_t priority)
{
    if (sv_config_addSvdb(writable(), server.host().c_str(), server.port(), priority) != SV_OK)
        failed(__FILE__, __LINE__);
}

void Config::clearSvdbs()
{
    sv_config_clearSvdbs(writable());
}

void Config::setSvdbs(const Servers& servers)
{
    // Replaces the whole list: it is cleared first, then each server is added under its group's
    // priority.
    clearSvdbs();
    for (const auto& group : servers)
        for (const net::HostPort& server : group.second)
            addSvdb(server, group.first);
}

Config::Servers Config::svdbs() const
{
    Servers servers;
    SvSvdb_s* const* entries = sv_config_getSvdbs(handle());
    // The engine gives a null-terminated array of pointers, or null for none. Servers are grouped
    // by priority in the order the array lists them.
    for (; entries != nullptr && *entries != nullptr; ++entries)
        servers[(*entries)->priority].push_back(net::HostPort((*entries)->host, (*entries)->port));
    return servers;
}

void Config::setSvdbKeys(const std::string& clientKey, const std::string& serverKey)
{
    // Each key goes with its length, so keys may hold zero bytes.
    if (sv_config_setSvdbKeys(writable(), clientKey.data(), clientKey.size(), serverKey.data(), serverKey.size()) !=
        SV_OK)
        failed(__FILE__, __LINE__);
}

// The interface keeps the keys without handing them out again; the
// configuration's record is this library's to read.
std::string Config::svdbClientKey() const
{
    return handle()->clientKey;
}

std::string Config::svdbServerKey() const
{
    return handle()->serverKey;
}

void Config::setSvdbClientIdentity(const std::string& identity)
{
    if (sv_config_setSvdbClientIdentity(writable(), identity.c_str()) != SV_OK)
        failed(__FILE__, __LINE__);
}

std::string Config::svdbClientIdentity() const
{
    const char* text = sv_config_getSvdbClientIdentity(handle());
    return text != nullptr ? text : "";
}

void Config::setMailingIdKey(std::uint32_t key)
{
    // Most significant byte first: 0x12345678 is sent as 12 34 56 78.
    const unsigned char bytes[4] = {static_cast<unsigned char>(key >> 24), static_cast<unsigned char>(key >> 16),
                                    static_cast<unsigned char>(key >> 8), static_cast<unsigned char>(key)};
    if (sv_config_setMailingIdKey(writable(), bytes) != SV_OK)
        failed(__FILE__, __LINE__);
}

std::uint32_t Config::mailingIdKey() const
{
    const unsigned char* bytes = sv_config_getMailingIdKey(handle());
    if (bytes == nullptr)
        failed(__FILE__, __LINE__);
    // Reverses the byte order used by setMailingIdKey, so a set followed by a get returns the same
    // number.
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

void Config::setSocksProxy(const net::HostPort& proxy)
{
    if (sv_config_setSocksProxy(writable(), proxy.host().c_str(), proxy.port()) != SV_OK)
        failed(__FILE__, __LINE__);
}

net::HostPort Config::socksProxy() const
{
    const char* host = sv_config_getSocksProxyHost(handle());
    // With no host, the result has an empty host and whatever port the engine reports.
    return net::HostPort(host != nullptr ? host : "", sv_config_getSocksProxyPort(handle()));
}

void Config::setSocksProxyCredentials(const std::string& user, const std::string& password)
{
    if (sv_config_setSocksProxyCredentials(writable(), user.c_str(), password.c_str()) != SV_OK)
        failed(__FILE__, __LINE__);
}

std::string Config::socksProxyUsername() const
{
    const char* text = sv_config_getSocksProxyUsername(handle());
    return text != nullptr ? text : "";
}

std::string Config::socksProxyPassword() const
{
    const char* text = sv_config_getSocksProxyPassword(handle());
    return text != nullptr ? text : "";
}

void Config::setDangerousExtensions(const Extensions& extensions)
{
    // The engine takes the list as one text joined by ", ".
    if (sv_config_setDangerousExtensionList(writable(), joinedExtensions(extensions).c_str()) != SV_OK)
        failed(__FILE__, __LINE__);
}

Config::Extensions Config::dangerousExtensions() const
{
    return splitAtCommas(sv_config_getDangerousExtensionList(handle()));
}

void Config::setEnableGtube(bool enable)
{
    sv_config_setEnableGtube(writable(), enable ? 1 : 0);
}

bool Config::gtubeEnabled() const
{
    // Only the value 1 counts as enabled.
    return sv_config_getEnableGtube(handle()) == 1;
}

void Config::setEnableAntivir(bool enable)
{
    if (sv_config_setEnableAntivir(writable(), enable ? 1 : 0) != SV_OK)
        failed(__FILE__, __LINE__);
}

bool Config::antivirEnabled() const
{
    return sv_config_getEnableAntivir(handle()) == 1;
}

void Config::setAntivirPort(std::uint16_t port)
{
    if (sv_config_setAntivirPort(writable(), port) != SV_OK)
        failed(__FILE__, __LINE__);
}

std::uint16_t Config::antivirPort() const
{
    return sv_config_getAntivirPort(handle());
}

void Config::setAntivirExtensions(const Extensions& extensions)
{
    // Dropping the empty entries first keeps "exe" of ", exe".
    Extensions named;
    for (const std::string& extension : extensions)
        if (!extension.empty())
            named.push_back(extension);
    // A list that is empty after dropping blanks turns scan-always on instead of storing an empty
    // list. A non-empty list is stored as given and does not turn scan-always off.
    const SvErrorCode code = named.empty()
                                 ? sv_config_setAntivirScanAlways(writable(), 1)
                                 : sv_config_setAntivirExtensionList(writable(), joinedExtensions(named).c_str());
    if (code != SV_OK)
        failed(__FILE__, __LINE__);
}

Config::Extensions Config::antivirExtensions() const
{
    return splitAtCommas(sv_config_getAntivirExtensionList(handle()));
}

void Config::setAntivirScanAlways(bool always)
{
    sv_config_setAntivirScanAlways(writable(), always ? 1 : 0);
}

bool Config::antivirScanAlways() const
{
    return sv_config_getAntivirScanAlways(handle()) == 1;
}

void Config::setAntivirMaxPoolSize(std::uint32_t size)
{
    // The engine takes a signed 32-bit value; antivirMaxPoolSize casts the stored value back to
    // unsigned.
    if (sv_config_setAntivirMaxPoolSize(writable(), static_cast<std::int32_t>(size)) != SV_OK)
        failed(__FILE__, __LINE__);
}

std::uint32_t Config::antivirMaxPoolSize() const
{
    return static_cast<std::uint32_t>(sv_config_getAntivirMaxPoolSize(handle()));
}

void Config::setAntivirMaxScanDepth(std::uint32_t depth)
{
    if (sv_config_setAntivirScanDepth(writable(), static_cast<std::int32_t>(depth)) != SV_OK)
        failed(__FILE__, __LINE__);
}

std::uint32_t Config::antivirMaxScanDepth() const
{
    return static_cast<std::uint32_t>(sv_config_getAntivirScanDepth(handle()));
}

void Config::setAntivirArcMaxFileSize(long size)
{
    // The long is narrowed to 32 bits before it reaches the engine.
    if (sv_config_setAntivirArcMaxFileSize(writable(), static_cast<std::int32_t>(size)) != SV_OK)
        failed(__FILE__, __LINE__);
}

long Config::antivirArcMaxFileSize() const
{
    // Going through uint32_t makes a negative engine value read as its unsigned 32-bit form, for
    // example -1 as 4294967295.
    return static_cast<long>(static_cast<std::uint32_t>(sv_config_getAntivirArcMaxFileSize(handle())));
}

} // namespace sdkpp
} // namespace tamrix
