// The configuration functions of the C interface. Each setter checks its
// own argument and records a rejection in the handle; the texts are kept
// as given and read when an engine is made.
#include "libsdk/ConfigHandle.h"

#include "libbase/UniquePtr.h"
#include "libcodec/RsaKey.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Comma-separated host names of the four built-in servers, a setting of
// the build (TAMRIX_SDK_SVDB_HOSTS); empty: a fresh configuration has none.
#ifndef TAMRIX_SDK_SVDB_HOSTS
#define TAMRIX_SDK_SVDB_HOSTS ""
#endif

// The default list installed by sv_config_create; a configuration built by the constructor alone
// starts with an empty list.
const char SvConfig_s::DEFAULT_DANGEROUS_EXTENSIONS[] =
    "ade, adp, app, asp, bas, bat, bhx, cab, ceo, chm, cmd, com, cpl, crt, csr, der, exe, fxp, hlp, hta, inf, "
    "ins, isp, its, js, jse, lnk, mad, maf, mag, mam, mar, mas, mat, mde, mim, msc, msi, msp, mst, ole, pcd, "
    "pif, reg, scr, sct, shb, shs, vb, vbe, vbmacros, vbs, vsw, wmd, wmz, ws, wsc, wsf, wsh, xxe";
// Starts with every entry of the dangerous list and then appends further entries; sv_config_create
// installs it as the antivir list.
const char SvConfig_s::DEFAULT_ANTIVIR_EXTENSIONS[] =
    "ade, adp, app, asp, bas, bat, bhx, cab, ceo, chm, cmd, com, cpl, crt, csr, der, exe, fxp, hlp, hta, inf, "
    "ins, isp, its, js, jse, lnk, mad, maf, mag, mam, mar, mas, mat, mde, mim, msc, msi, msp, mst, ole, pcd, "
    "pif, reg, scr, sct, shb, shs, vb, vbe, vbmacros, vbs, vsw, wmd, wmz, ws, wsc, wsf, wsh, xxe, cla, class, "
    "dll, drv, fon, ocx, sys, vxd, doc, docm, docx, dot, dotm, dotx, mda, mdb, pot, potm, potx, pps, ppsm, "
    "ppsx, ppt, pptm, pptx, ppo, rtf, xls, xlsb, xlsm, xlsx, xlt, emf, flt, jfif, jif, jng, jp2, jpe, jpeg, "
    "jpg, png, swf, wmd, wmf, ace, arj, bz2, cab, cpio, gz, gzip, jar, lha, lzh, rar, rpm, tar, tbz2, tgz, "
    "zip, zoo";
// Ids made by earlier installations decode only under this key.
const unsigned char SvConfig_s::DEFAULT_MAILING_ID_KEY[4] = {0x5c, 0x2e, 0x91, 0x47};

namespace {

// Priorities of the built-in servers by position: the first two hosts get 10 and the next two get
// 20. The array's length also caps the built-in hosts at four.
constexpr std::uint32_t BUILTIN_PRIORITIES[] = {10, 10, 20, 20};

// The names of the build setting, in order; none when it is empty.
std::vector<std::string> builtinSvdbHosts()
{
    // Splits at each comma with no trimming. For "a,b" the first pass takes [0,1) as "a" and sets
    // start to 2; the second pass finds no comma and takes [2,3) as "b"; start 4 then ends the
    // loop.
    std::vector<std::string> hosts;
    const std::string setting = TAMRIX_SDK_SVDB_HOSTS;
    std::size_t start = 0;
    // The empty test keeps an empty setting from yielding one empty name, since start 0 is not
    // above size 0 and the loop would otherwise run once.
    while (!setting.empty() && start <= setting.size()) {
        std::size_t end = setting.find(',', start);
        if (end == std::string::npos)
            end = setting.size();
        hosts.push_back(setting.substr(start, end - start));
        start = end + 1;
    }
    return hosts;
}

bool isEmptyText(const char* text)
{
    // Every setter that refuses empty text treats null and "" alike.
    return text == nullptr || *text == '\0';
}

// The setters and getters of plain fields: a null handle gives 9 or the
// null value, anything else is stored or read as it is.
template <class Field, class Value>
SvErrorCode storeField(SvConfig_s* config, Field SvConfig_s::*field, Value value)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    // Value converts to the field's type by assignment; callers pass value != 0 for flags, so any
    // nonzero sv_bool_t is stored as true.
    config->*field = value;
    return SV_OK;
}

template <class Field>
Field readField(const SvConfig_s* config, Field SvConfig_s::*field)
{
    // A null handle reads as a value-initialized field: 0 for numbers and null for pointers.
    return config == nullptr ? Field() : config->*field;
}

sv_bool_t readFlag(const SvConfig_s* config, bool SvConfig_s::*field)
{
    // Normalizes the stored bool to exactly 1 or 0, and gives 0 for a null handle.
    return config != nullptr && config->*field ? 1 : 0;
}

// A null text stores the empty text.
SvErrorCode storeText(SvConfig_s* config, std::string SvConfig_s::*field, const char* text)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    try {
        // Assignment can throw std::bad_alloc; the catch hands the exception in flight to
        // recordActive and returns the code it gives.
        config->*field = text == nullptr ? "" : text;
        return SV_OK;
    } catch (...) {
        return config->error.recordActive();
    }
}

const char* readText(const SvConfig_s* config, std::string SvConfig_s::*field)
{
    // The pointer is the field's own buffer, valid until the field is set again or the handle is
    // destroyed.
    return config == nullptr ? nullptr : (config->*field).c_str();
}

} // namespace

// svdbs starts as a single null so that data() is a null-terminated array even with no servers.
// The time-outs and mailing id key get their defaults, every callback, context and number starts
// null or zero, and the texts start empty.
SvConfig_s::SvConfig_s()
    : logContext(nullptr),
      memoryContext(nullptr),
      svdbs(1, nullptr),
      connectTimeout(DEFAULT_CONNECT_TIMEOUT),
      dataTimeout(DEFAULT_DATA_TIMEOUT),
      useProxy(false),
      socksPort(0),
      bulkPornIsSpam(false),
      bulkAdvIsSpam(false),
      enableGtube(false),
      mailingIdKey{DEFAULT_MAILING_ID_KEY[0], DEFAULT_MAILING_ID_KEY[1], DEFAULT_MAILING_ID_KEY[2],
                   DEFAULT_MAILING_ID_KEY[3]},
      antivirEnabled(false),
      antivirPort(0),
      antivirScanDepth(0),
      antivirScanAlways(false),
      antivirMaxPoolSize(0),
      antivirArcMaxFileSize(0),
      logCallback(nullptr),
      memoryCallbacks{nullptr, nullptr, nullptr},
      netCallbacks{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      sleepCallback(nullptr)
{
}

SvConfig_s::~SvConfig_s()
{
    // The server records are malloc'ed by appendSvdb and are not owned by the vector, so they must
    // be freed explicitly.
    freeSvdbs();
}

void SvConfig_s::appendSvdb(const char* host, std::uint16_t port, std::uint32_t priority)
{
    // Room is reserved first so the final push_back cannot reallocate or throw once the record is
    // stored; no copy leaks and the null terminator is never lost.
    svdbs.reserve(svdbs.size() + 1);
    const std::size_t length = std::strlen(host);
    // Host and record use malloc so that freeSvdbs can release them with free; the records reach
    // the host through sv_config_getSvdbs.
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr)
        throw std::bad_alloc();
    std::memcpy(copy, host, length + 1);
    auto* record = static_cast<SvSvdb_s*>(std::malloc(sizeof(SvSvdb_s)));
    if (record == nullptr) {
        std::free(copy);
        throw std::bad_alloc();
    }
    record->host = copy;
    record->port = port;
    record->priority = priority;
    // The record overwrites the current terminator and a new null is appended after it, so {null}
    // becomes {r, null}.
    svdbs.back() = record;
    svdbs.push_back(nullptr);
}

void SvConfig_s::freeSvdbs() noexcept
{
    for (SvSvdb_s* record : svdbs) {
        if (record != nullptr) {
            std::free(record->host);
            std::free(record);
        }
    }
    // Returns the list to the single terminator of a fresh configuration.
    svdbs.assign(1, nullptr);
}

SvConfig_s* sv_config_clone(const SvConfig_s* config)
{
    try {
        // The copy starts from a constructed configuration, so its error state is fresh rather
        // than copied; any throw deletes the partial copy and returns null.
        tamrix::base::UniquePtr<SvConfig_s> copy(new SvConfig_s);
        copy->product = config->product;
        copy->workDirectory = config->workDirectory;
        copy->logContext = config->logContext;
        copy->memoryContext = config->memoryContext;
        // Records are re-created with appendSvdb so the clone owns separate host strings; the
        // terminating null is skipped.
        for (const SvSvdb_s* record : config->svdbs) {
            if (record != nullptr)
                copy->appendSvdb(record->host, record->port, record->priority);
        }
        copy->connectTimeout = config->connectTimeout;
        copy->dataTimeout = config->dataTimeout;
        copy->clientKey = config->clientKey;
        copy->serverKey = config->serverKey;
        copy->clientIdentity = config->clientIdentity;
        copy->useProxy = config->useProxy;
        copy->socksHost = config->socksHost;
        copy->socksPort = config->socksPort;
        copy->socksUser = config->socksUser;
        copy->socksPassword = config->socksPassword;
        copy->dangerousExtensions = config->dangerousExtensions;
        copy->bulkPornIsSpam = config->bulkPornIsSpam;
        copy->bulkAdvIsSpam = config->bulkAdvIsSpam;
        copy->enableGtube = config->enableGtube;
        std::memcpy(copy->mailingIdKey, config->mailingIdKey, sizeof copy->mailingIdKey);
        copy->antivirEnabled = config->antivirEnabled;
        copy->antivirPort = config->antivirPort;
        copy->antivirScanDepth = config->antivirScanDepth;
        copy->antivirExtensions = config->antivirExtensions;
        copy->antivirScanAlways = config->antivirScanAlways;
        copy->antivirMaxPoolSize = config->antivirMaxPoolSize;
        copy->antivirArcMaxFileSize = config->antivirArcMaxFileSize;
        copy->logCallback = config->logCallback;
        copy->memoryCallbacks = config->memoryCallbacks;
        // Callback tables and contexts are copied as pointers, so the original and the clone share
        // the same callbacks and contexts.
        copy->netCallbacks = config->netCallbacks;
        copy->sleepCallback = config->sleepCallback;
        copy->idPrefix = config->idPrefix;
        return copy.release();
    } catch (...) {
        return nullptr;
    }
}

void sv_config_setIDPrefix(SvConfig_s* config, const char* prefix)
{
    config->idPrefix = prefix;
}

const char* sv_config_getIDPrefix(const SvConfig_s* config)
{
    return config->idPrefix.c_str();
}

extern "C" {

SvConfig_s* sv_config_create(void)
{
    try {
        // Unlike the constructor, create installs the built-in servers and the default lists and
        // ports. An exception returns null, and the UniquePtr frees the half-built handle.
        tamrix::base::UniquePtr<SvConfig_s> config(new SvConfig_s);
        const std::vector<std::string> hosts = builtinSvdbHosts();
        // At most four built-in hosts are taken, one per priority entry; any further names in the
        // build setting are ignored.
        for (std::size_t i = 0; i < hosts.size() && i < sizeof BUILTIN_PRIORITIES / sizeof BUILTIN_PRIORITIES[0];
             ++i)
            config->appendSvdb(hosts[i].c_str(), SvConfig_s::DEFAULT_SVDB_PORT, BUILTIN_PRIORITIES[i]);
        config->dangerousExtensions = SvConfig_s::DEFAULT_DANGEROUS_EXTENSIONS;
        config->antivirPort = SvConfig_s::DEFAULT_ANTIVIR_PORT;
        config->antivirScanDepth = SvConfig_s::DEFAULT_SCAN_DEPTH;
        config->antivirExtensions = SvConfig_s::DEFAULT_ANTIVIR_EXTENSIONS;
        // antivirArcMaxFileSize keeps the 0 set by the constructor; every other default here comes
        // from a SvConfig_s constant.
        config->antivirMaxPoolSize = SvConfig_s::DEFAULT_MAX_POOL_SIZE;
        return config.release();
    } catch (...) {
        return nullptr;
    }
}

void sv_config_destroy(SvConfig_s* config)
{
    // Taking ownership destroys the handle at the end of the scope, and its destructor also frees
    // every server record.
    tamrix::base::UniquePtr<SvConfig_s> owned(config);
}

SvErrorCode sv_config_getError(const SvConfig_s* config)
{
    // A null handle reports invalid argument directly, since it has nowhere to store an error.
    return config == nullptr ? SV_ERROR_INVALID_ARGUMENT : config->error.code();
}

const char* sv_config_getErrorString(const SvConfig_s* config)
{
    return config == nullptr ? nullptr : config->error.text();
}

void sv_config_clearError(SvConfig_s* config)
{
    if (config != nullptr)
        config->error.clear();
}

SvErrorCode sv_config_setProductString(SvConfig_s* config, const char* product)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    // Each rejection is stored in the handle with its text and its code is returned, so
    // sv_config_getError and sv_config_getErrorString can read it afterwards.
    if (isEmptyText(product))
        return config->error.record(SV_ERROR_INVALID_ARGUMENT, "Product string must not be empty.");
    // The length comes from strlen, so the MAX_PRODUCT_LENGTH limit counts bytes, not characters
    // of a multibyte text.
    if (std::strlen(product) > SvConfig_s::MAX_PRODUCT_LENGTH)
        return config->error.record(SV_ERROR_INVALID_ARGUMENT,
                                    "Product string must not be longer than 30 characters.");
    try {
        config->product = product;
        return SV_OK;
    } catch (...) {
        return config->error.recordActive();
    }
}

const char* sv_config_getProductString(const SvConfig_s* config)
{
    return readText(config, &SvConfig_s::product);
}

SvErrorCode sv_config_setWorkDirectory(SvConfig_s* config, const char* path)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    // Only emptiness is checked; the path is not tested for existence here.
    if (isEmptyText(path))
        return config->error.record(SV_ERROR_INVALID_ARGUMENT, "Working directory path must not be empty.");
    try {
        config->workDirectory = path;
        return SV_OK;
    } catch (...) {
        return config->error.recordActive();
    }
}

const char* sv_config_getWorkDirectory(const SvConfig_s* config)
{
    return readText(config, &SvConfig_s::workDirectory);
}

SvErrorCode sv_config_addSvdb(SvConfig_s* config, const char* host, uint16_t port, uint32_t priority)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    // Host and port are checked before any allocation, so a rejected call leaves the server list
    // unchanged.
    if (isEmptyText(host))
        return config->error.record(SV_ERROR_INVALID_ARGUMENT, "Svdb host name must not be empty.");
    if (port == 0)
        return config->error.record(SV_ERROR_INVALID_ARGUMENT, "Svdb port must not be 0.");
    try {
        // appendSvdb either adds the whole record or, on bad_alloc, adds nothing.
        config->appendSvdb(host, port, priority);
        return SV_OK;
    } catch (...) {
        return config->error.recordActive();
    }
}

void sv_config_clearSvdbs(SvConfig_s* config)
{
    if (config != nullptr)
        config->freeSvdbs();
}

SvSvdb_s* const* sv_config_getSvdbs(const SvConfig_s* config)
{
    // The array is null-terminated: its last entry is always null, and with no servers it is that
    // null alone.
    return config == nullptr ? nullptr : config->svdbs.data();
}

SvErrorCode sv_config_setSvdbConnectTimeout(SvConfig_s* config, uint32_t seconds)
{
    // Zero is refused without recording an error in the handle, unlike the text setters.
    if (config == nullptr || seconds == 0)
        return SV_ERROR_INVALID_ARGUMENT;
    config->connectTimeout = seconds;
    return SV_OK;
}

uint32_t sv_config_getSvdbConnectTimeout(const SvConfig_s* config)
{
    return readField(config, &SvConfig_s::connectTimeout);
}

SvErrorCode sv_config_setSvdbDataTimeout(SvConfig_s* config, uint32_t seconds)
{
    // The same rule as for the connect time-out applies: 0 is refused and nothing is recorded.
    if (config == nullptr || seconds == 0)
        return SV_ERROR_INVALID_ARGUMENT;
    config->dataTimeout = seconds;
    return SV_OK;
}

uint32_t sv_config_getSvdbDataTimeout(const SvConfig_s* config)
{
    return readField(config, &SvConfig_s::dataTimeout);
}

SvErrorCode sv_config_setSvdbKeys(SvConfig_s* config, const void* clientKey, size_t clientLength,
                                  const void* serverKey, size_t serverLength)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    if (clientKey == nullptr || clientLength == 0 || serverKey == nullptr || serverLength == 0)
        return config->error.record(SV_ERROR_INVALID_ARGUMENT, "Svdb keys must not be empty.");
    try {
        // Decoded now so that a wrong key fails here, not at the first
        // session with a server.
        const tamrix::codec::RsaKey client(clientKey, clientLength, tamrix::codec::PRIVATE_KEY);
        const tamrix::codec::RsaKey server(serverKey, serverLength, tamrix::codec::PUBLIC_KEY);
    } catch (const std::bad_alloc&) {
        // Allocation failures keep their own code; any other std::exception from decoding counts
        // as a bad key and is reported with its text as invalid argument.
        return config->error.record(SV_ERROR_OUT_OF_MEMORY, "Out of memory");
    } catch (const std::exception& e) {
        return config->error.record(SV_ERROR_INVALID_ARGUMENT, e.what());
    } catch (...) {
        return config->error.recordActive();
    }
    try {
        // Both copies are built before either field changes and are then swapped in, so a failure
        // leaves both old keys in place.
        std::string client(static_cast<const char*>(clientKey), clientLength);
        std::string server(static_cast<const char*>(serverKey), serverLength);
        config->clientKey.swap(client);
        config->serverKey.swap(server);
        return SV_OK;
    } catch (...) {
        return config->error.recordActive();
    }
}

SvErrorCode sv_config_setSvdbClientIdentity(SvConfig_s* config, const char* identity)
{
    return storeText(config, &SvConfig_s::clientIdentity, identity);
}

const char* sv_config_getSvdbClientIdentity(const SvConfig_s* config)
{
    return readText(config, &SvConfig_s::clientIdentity);
}

SvErrorCode sv_config_setUseProxy(SvConfig_s* config, sv_bool_t useProxy)
{
    return storeField(config, &SvConfig_s::useProxy, useProxy != 0);
}

sv_bool_t sv_config_getUseProxy(const SvConfig_s* config)
{
    return readFlag(config, &SvConfig_s::useProxy);
}

SvErrorCode sv_config_setSocksProxy(SvConfig_s* config, const char* host, uint16_t port)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    if (isEmptyText(host))
        return config->error.record(SV_ERROR_INVALID_ARGUMENT, "SOCKS proxy host name must not be empty.");
    if (port == 0)
        return config->error.record(SV_ERROR_INVALID_ARGUMENT, "SOCKS proxy port must not be 0.");
    try {
        // The host is stored before the port, so if copying the host throws, the port still holds
        // its old value.
        config->socksHost = host;
        config->socksPort = port;
        return SV_OK;
    } catch (...) {
        return config->error.recordActive();
    }
}

const char* sv_config_getSocksProxyHost(const SvConfig_s* config)
{
    return readText(config, &SvConfig_s::socksHost);
}

uint16_t sv_config_getSocksProxyPort(const SvConfig_s* config)
{
    return readField(config, &SvConfig_s::socksPort);
}

SvErrorCode sv_config_setSocksProxyCredentials(SvConfig_s* config, const char* user, const char* password)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    // A user without a password is allowed, but a password without a user is refused; null and
    // empty are treated alike for both.
    if (isEmptyText(user) && !isEmptyText(password))
        return config->error.record(SV_ERROR_INVALID_ARGUMENT,
                                    "SOCKS proxy password requires username to be set.");
    try {
        // Both strings are built before swapping, so user and password change together or not at
        // all.
        std::string newUser = isEmptyText(user) ? "" : user;
        std::string newPassword = isEmptyText(password) ? "" : password;
        config->socksUser.swap(newUser);
        config->socksPassword.swap(newPassword);
        return SV_OK;
    } catch (...) {
        return config->error.recordActive();
    }
}

const char* sv_config_getSocksProxyUsername(const SvConfig_s* config)
{
    return readText(config, &SvConfig_s::socksUser);
}

const char* sv_config_getSocksProxyPassword(const SvConfig_s* config)
{
    return readText(config, &SvConfig_s::socksPassword);
}

SvErrorCode sv_config_setDangerousExtensionList(SvConfig_s* config, const char* list)
{
    // The list is stored as given, without parsing its entries.
    return storeText(config, &SvConfig_s::dangerousExtensions, list);
}

const char* sv_config_getDangerousExtensionList(const SvConfig_s* config)
{
    return readText(config, &SvConfig_s::dangerousExtensions);
}

SvErrorCode sv_config_setBulkPornIsSpam(SvConfig_s* config, sv_bool_t value)
{
    return storeField(config, &SvConfig_s::bulkPornIsSpam, value != 0);
}

sv_bool_t sv_config_getBulkPornIsSpam(const SvConfig_s* config)
{
    return readFlag(config, &SvConfig_s::bulkPornIsSpam);
}

SvErrorCode sv_config_setBulkAdvIsSpam(SvConfig_s* config, sv_bool_t value)
{
    return storeField(config, &SvConfig_s::bulkAdvIsSpam, value != 0);
}

sv_bool_t sv_config_getBulkAdvIsSpam(const SvConfig_s* config)
{
    return readFlag(config, &SvConfig_s::bulkAdvIsSpam);
}

SvErrorCode sv_config_setEnableGtube(SvConfig_s* config, sv_bool_t value)
{
    return storeField(config, &SvConfig_s::enableGtube, value != 0);
}

sv_bool_t sv_config_getEnableGtube(const SvConfig_s* config)
{
    return readFlag(config, &SvConfig_s::enableGtube);
}

SvErrorCode sv_config_setMailingIdKey(SvConfig_s* config, const unsigned char key[4])
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    if (key == nullptr)
        return config->error.record(SV_ERROR_INVALID_ARGUMENT, "Mailing id key must not be null.");
    // Exactly four bytes are read from key, whatever the length of the caller's array.
    std::memcpy(config->mailingIdKey, key, sizeof config->mailingIdKey);
    return SV_OK;
}

const unsigned char* sv_config_getMailingIdKey(const SvConfig_s* config)
{
    // The returned pointer is the handle's own four-byte array, valid while the handle lives.
    return config == nullptr ? nullptr : config->mailingIdKey;
}

SvErrorCode sv_config_setEnableAntivir(SvConfig_s* config, sv_bool_t value)
{
    return storeField(config, &SvConfig_s::antivirEnabled, value != 0);
}

sv_bool_t sv_config_getEnableAntivir(const SvConfig_s* config)
{
    return readFlag(config, &SvConfig_s::antivirEnabled);
}

SvErrorCode sv_config_setAntivirPort(SvConfig_s* config, uint16_t port)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    if (port == 0)
        return config->error.record(SV_ERROR_INVALID_ARGUMENT, "Antivir port must not be 0.");
    // Only the port is range-checked; the scan depth, pool size and file size setters below accept
    // any value, negative ones included.
    config->antivirPort = port;
    return SV_OK;
}

uint16_t sv_config_getAntivirPort(const SvConfig_s* config)
{
    return readField(config, &SvConfig_s::antivirPort);
}

SvErrorCode sv_config_setAntivirScanDepth(SvConfig_s* config, int32_t depth)
{
    return storeField(config, &SvConfig_s::antivirScanDepth, depth);
}

int32_t sv_config_getAntivirScanDepth(const SvConfig_s* config)
{
    return readField(config, &SvConfig_s::antivirScanDepth);
}

SvErrorCode sv_config_setAntivirExtensionList(SvConfig_s* config, const char* list)
{
    return storeText(config, &SvConfig_s::antivirExtensions, list);
}

const char* sv_config_getAntivirExtensionList(const SvConfig_s* config)
{
    return readText(config, &SvConfig_s::antivirExtensions);
}

SvErrorCode sv_config_setAntivirScanAlways(SvConfig_s* config, sv_bool_t value)
{
    return storeField(config, &SvConfig_s::antivirScanAlways, value != 0);
}

sv_bool_t sv_config_getAntivirScanAlways(const SvConfig_s* config)
{
    return readFlag(config, &SvConfig_s::antivirScanAlways);
}

SvErrorCode sv_config_setAntivirMaxPoolSize(SvConfig_s* config, int32_t size)
{
    return storeField(config, &SvConfig_s::antivirMaxPoolSize, size);
}

int32_t sv_config_getAntivirMaxPoolSize(const SvConfig_s* config)
{
    return readField(config, &SvConfig_s::antivirMaxPoolSize);
}

SvErrorCode sv_config_setAntivirArcMaxFileSize(SvConfig_s* config, int32_t size)
{
    return storeField(config, &SvConfig_s::antivirArcMaxFileSize, size);
}

int32_t sv_config_getAntivirArcMaxFileSize(const SvConfig_s* config)
{
    return readField(config, &SvConfig_s::antivirArcMaxFileSize);
}

void sv_config_setLogCallback(SvConfig_s* config, SvLogCallback callback)
{
    // A null callback is accepted and clears the setting; a null handle is ignored silently, since
    // the function returns nothing.
    if (config != nullptr)
        config->logCallback = callback;
}

SvErrorCode sv_config_setLogContext(SvConfig_s* config, void* context)
{
    return storeField(config, &SvConfig_s::logContext, context);
}

void* sv_config_getLogContext(const SvConfig_s* config)
{
    return readField(config, &SvConfig_s::logContext);
}

SvErrorCode sv_config_setMemoryCallbacks(SvConfig_s* config, SvMemoryCallbacks_s callbacks)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    // Either all three functions are set or the table is refused with
    // SV_ERROR_INVALID_CONFIGURATION, and in that case the previous table is kept.
    if (callbacks.malloc == nullptr || callbacks.realloc == nullptr || callbacks.free == nullptr)
        return config->error.record(SV_ERROR_INVALID_CONFIGURATION, "Undefined memory callback");
    config->memoryCallbacks = callbacks;
    return SV_OK;
}

SvErrorCode sv_config_setMemoryContext(SvConfig_s* config, void* context)
{
    return storeField(config, &SvConfig_s::memoryContext, context);
}

void* sv_config_getMemoryContext(const SvConfig_s* config)
{
    return readField(config, &SvConfig_s::memoryContext);
}

SvErrorCode sv_config_setNetCallbacks(SvConfig_s* config, SvNetCallbacks_s callbacks)
{
    if (config == nullptr)
        return SV_ERROR_INVALID_ARGUMENT;
    // The table is replaced only when all seven callbacks are set, matching what
    // CallbackSocketFactory's constructor asserts.
    if (callbacks.connect == nullptr || callbacks.close == nullptr || callbacks.read == nullptr ||
        callbacks.write == nullptr || callbacks.listen == nullptr || callbacks.accept == nullptr ||
        callbacks.localaddress == nullptr)
        return config->error.record(SV_ERROR_INVALID_CONFIGURATION, "Undefined net callback");
    config->netCallbacks = callbacks;
    return SV_OK;
}

void sv_config_setSleepCallback(SvConfig_s* config, SvSleepCallback callback)
{
    // Like the log callback, a null callback clears the setting and a null handle is ignored.
    if (config != nullptr)
        config->sleepCallback = callback;
}

} // extern "C"
