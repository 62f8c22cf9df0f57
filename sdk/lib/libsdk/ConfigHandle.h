// What a configuration handle holds, and the three operations on it that
// only the object wrapper and engine creation use (not exported: they take
// a valid handle and have C++ linkage). A passive record: each setter
// checks its own argument; whether the whole is usable is decided when an
// engine is made from it. The server records and their host texts come
// from the C allocator, since hosts read them as plain C structures.
#pragma once

#include "libsdk/ErrorState.h"
#include "libsdk/sorvane_sdk.h"

#include <cstdint>
#include <string>
#include <vector>

struct SvConfig_s {
    static constexpr std::uint32_t DEFAULT_CONNECT_TIMEOUT = 10;
    static constexpr std::uint32_t DEFAULT_DATA_TIMEOUT = 30;
    static constexpr std::uint16_t DEFAULT_SVDB_PORT = 55555;
    static constexpr std::uint16_t DEFAULT_ANTIVIR_PORT = 55556;
    static constexpr std::int32_t DEFAULT_SCAN_DEPTH = 5;
    static constexpr std::int32_t DEFAULT_MAX_POOL_SIZE = 3;
    static constexpr std::size_t MAX_PRODUCT_LENGTH = 30;
    static const char DEFAULT_DANGEROUS_EXTENSIONS[];
    static const char DEFAULT_ANTIVIR_EXTENSIONS[];
    static const unsigned char DEFAULT_MAILING_ID_KEY[4];

    SvConfig_s();
    ~SvConfig_s();
    SvConfig_s(const SvConfig_s&) = delete;
    SvConfig_s& operator=(const SvConfig_s&) = delete;

    // Appends a copy; std::bad_alloc when the C allocator has none.
    void appendSvdb(const char* host, std::uint16_t port, std::uint32_t priority);
    void freeSvdbs() noexcept;

    tamrix::sdk::ErrorState error;
    std::string product;
    std::string workDirectory;
    void* logContext;
    void* memoryContext;
    // Always ended by a null entry.
    std::vector<SvSvdb_s*> svdbs;
    std::uint32_t connectTimeout;
    std::uint32_t dataTimeout;
    std::string clientKey;
    std::string serverKey;
    std::string clientIdentity;
    bool useProxy;
    std::string socksHost;
    std::uint16_t socksPort;
    std::string socksUser;
    std::string socksPassword;
    std::string dangerousExtensions;
    bool bulkPornIsSpam;
    bool bulkAdvIsSpam;
    bool enableGtube;
    unsigned char mailingIdKey[4];
    bool antivirEnabled;
    std::uint16_t antivirPort;
    std::int32_t antivirScanDepth;
    std::string antivirExtensions;
    bool antivirScanAlways;
    std::int32_t antivirMaxPoolSize;
    std::int32_t antivirArcMaxFileSize;
    SvLogCallback logCallback;
    SvMemoryCallbacks_s memoryCallbacks;
    SvNetCallbacks_s netCallbacks;
    SvSleepCallback sleepCallback;
    std::string idPrefix;
};

// A copy in every field with a clear error state, or null.
SvConfig_s* sv_config_clone(const SvConfig_s* config);
void sv_config_setIDPrefix(SvConfig_s* config, const char* prefix);
const char* sv_config_getIDPrefix(const SvConfig_s* config);
