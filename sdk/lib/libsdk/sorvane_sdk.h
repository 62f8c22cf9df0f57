/*
 * The spam engine's C interface: a scan configuration, an engine built from
 * it, requests that scan one mail each through the engine, and the results
 * of a scan. Hosts see only pointers to incomplete types; every object is
 * made and freed by the functions below.
 *
 * Failures: a function that can fail returns an SvErrorCode (creators
 * return NULL). A NULL handle gives SV_ERROR_INVALID_ARGUMENT (getters give
 * 0 or NULL) and records nothing. Otherwise the code and a text are kept in
 * the handle (configuration, engine, request) until its clearError function
 * runs: a later success leaves them in place. No C++ exception ever leaves
 * a function of this interface.
 *
 * Booleans are int: any non-zero argument is true; getters return 0 or 1.
 * Texts and arrays returned belong to the handle and stay valid until the
 * handle changes that value or is destroyed.
 *
 * Threads: a configuration or request handle is used by one thread at a
 * time; one engine is shared by threads that scan with requests of their
 * own. Host callbacks may be called on any of those threads at once.
 */
#ifndef SORVANE_SDK_H
#define SORVANE_SDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SV_VERSION_MAJOR 4
#define SV_VERSION_MINOR 0
#define SV_VERSION_REVISION 0

#if defined(__GNUC__)
#define SV_EXPORT __attribute__((visibility("default")))
#else
#define SV_EXPORT
#endif

typedef int sv_bool_t;

typedef struct SvConfig_s SvConfig_s;
typedef struct SvEngine_s SvEngine_s;
typedef struct SvRequest_s SvRequest_s;
typedef struct SvResult_s SvResult_s;

typedef int32_t SvErrorCode;
enum {
    SV_OK = 0,
    SV_ERROR_OUT_OF_MEMORY = 1,
    /* a mandatory setting is missing */
    SV_ERROR_NOT_CONFIGURED = 2,
    SV_ERROR_ALREADY_SET = 3,
    SV_ERROR_ALREADY_SCANNED = 4,
    SV_ERROR_OPEN_FAILED = 5,
    SV_ERROR_NOT_SUPPORTED = 6,
    /* an unexpected failure inside the engine or the interface */
    SV_ERROR_GENERIC = 7,
    SV_ERROR_FILE_NOT_FOUND = 8,
    /* including a NULL handle */
    SV_ERROR_INVALID_ARGUMENT = 9,
    SV_ERROR_INVALID_CONFIGURATION = 11
};

typedef enum {
    SV_LOG_DEBUG = 0,
    SV_LOG_INFO = 1,
    SV_LOG_NOTICE = 2,
    SV_LOG_WARNING = 3,
    SV_LOG_ERROR = 4,
    SV_LOG_CRITICAL = 5,
    SV_LOG_ALERT = 6,
    SV_LOG_EMERGENCY = 7
} SvLogLevel;

typedef enum {
    SV_MAJOR_UNKNOWN = 0,
    SV_MAJOR_CLEAN = 1,
    SV_MAJOR_SUSPECT = 2,
    SV_MAJOR_SPAM = 3,
    SV_MAJOR_BULK = 4,
    SV_MAJOR_DANGEROUS = 5
} SvMajorType;

typedef enum {
    SV_MINOR_NONE = 0,
    SV_MINOR_CLEAN_EMPTY = 1,
    SV_MINOR_CLEAN_ALMOST_EMPTY = 2,
    SV_MINOR_CLEAN_EMPTY_BODY = 3,
    SV_MINOR_CLEAN_BOUNCE = 4,
    SV_MINOR_BULK_ADVERTISEMENT = 5,
    SV_MINOR_BULK_PORNOGRAPHY = 6,
    SV_MINOR_DANGEROUS_VIRUS = 7,
    SV_MINOR_DANGEROUS_ATTACHMENT = 8,
    SV_MINOR_DANGEROUS_CODE = 9,
    SV_MINOR_DANGEROUS_IFRAME = 10,
    SV_MINOR_DANGEROUS_VIRUS_OUTBREAK = 11,
    SV_MINOR_SUSPECT_URL = 12,
    SV_MINOR_SUSPECT_URL_COUNT = 13,
    SV_MINOR_SUSPECT_EMAIL_COUNT = 14,
    SV_MINOR_SUSPECT_SENDER = 15,
    SV_MINOR_SUSPECT_USER1 = 16,
    SV_MINOR_SUSPECT_USER2 = 17,
    SV_MINOR_SUSPECT_USER3 = 18,
    SV_MINOR_SUSPECT_USER4 = 19,
    SV_MINOR_SUSPECT_USER5 = 20,
    SV_MINOR_SUSPECT_USER6 = 21,
    SV_MINOR_SUSPECT_USER7 = 22,
    SV_MINOR_SUSPECT_USER8 = 23,
    SV_MINOR_SUSPECT_USER9 = 24
} SvMinorType;

/* A bit set: SV_SCAN_ALL is every feature. */
typedef uint32_t SvScanFeature;
enum {
    SV_SCAN_SPAM = 1,
    SV_SCAN_VIRUS = 2,
    SV_SCAN_OUTBREAK = 4,
    SV_SCAN_FREEZING = 8,
    SV_SCAN_HI = 16,
    SV_SCAN_ALL = 31
};

/* A count graded on a scale of powers of 4: 2 for up to 15, 9 from 65536. */
typedef int SvCounterValue;

typedef enum {
    SV_NET_OK = 0,
    SV_NET_FAILED = 1,
    SV_NET_TIMED_OUT = 2
} SvNetErrorCode;

/* The text is valid for the call only. */
typedef void (*SvLogCallback)(void* context, SvLogLevel level, const char* text);
/* Stored and copied with the configuration; nothing calls it. */
typedef void (*SvSleepCallback)(void* context, uint64_t milliseconds);

/* Served with the request's memory context (sv_request_setMemoryContext).
 * A NULL result fails the scan with SV_ERROR_OUT_OF_MEMORY. */
typedef struct SvMemoryCallbacks_s {
    void* (*malloc)(void* context, size_t size);
    void* (*realloc)(void* context, void* block, size_t size);
    void (*free)(void* context, void* block);
} SvMemoryCallbacks_s;

/* Every connection of the engine goes through these. Addresses are IPv4 in
 * host byte order; time-outs in milliseconds, all ones for none; error is
 * 0 on entry, set 1 for a failure and 2 for a time-out; message is a
 * buffer of 1024 bytes for a failure's text. read and write return at most
 * length (0 from read: the end of the stream). A handle returned together
 * with a failure is closed with close. Each callback waits by itself
 * within its time-out; sessions over callbacks are not kept for reuse. */
typedef struct SvNetCallbacks_s {
    void* (*connect)(uint32_t ip, uint16_t port, uint64_t timeout, SvNetErrorCode* error, char* message);
    sv_bool_t (*close)(void* handle, char* message);
    int64_t (*read)(void* handle, void* buffer, uint64_t length, uint64_t timeout, SvNetErrorCode* error,
                    char* message);
    int64_t (*write)(void* handle, const void* buffer, uint64_t length, uint64_t timeout,
                     SvNetErrorCode* error, char* message);
    void* (*listen)(uint32_t ip, uint16_t port, uint32_t backlog, char* message);
    void* (*accept)(void* listenHandle, uint32_t* ip, uint16_t* port, uint64_t timeout, SvNetErrorCode* error,
                    char* message);
    sv_bool_t (*localaddress)(void* listenHandle, uint32_t* ip, uint16_t* port, SvNetErrorCode* error,
                              char* message);
} SvNetCallbacks_s;

/* One classification-database server of a configuration. */
typedef struct SvSvdb_s {
    char* host;
    uint16_t port;
    uint32_t priority;
} SvSvdb_s;

/* Versions. sv_vcsid: one line per component, "<name>: <40 hex digits>\n". */
SV_EXPORT int sv_majorVersion(void);
SV_EXPORT int sv_minorVersion(void);
SV_EXPORT int sv_revision(void);
SV_EXPORT const char* sv_vcsid(void);
SV_EXPORT const char* sv_compilerName(void);
SV_EXPORT const char* sv_compilerVersion(void);

/* Configuration. A fresh one names no server unless the build was given
 * built-in server names; an engine keeps a copy of its own. */
SV_EXPORT SvConfig_s* sv_config_create(void);
SV_EXPORT void sv_config_destroy(SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_getError(const SvConfig_s* config);
SV_EXPORT const char* sv_config_getErrorString(const SvConfig_s* config);
SV_EXPORT void sv_config_clearError(SvConfig_s* config);

/* At most 30 characters. */
SV_EXPORT SvErrorCode sv_config_setProductString(SvConfig_s* config, const char* product);
SV_EXPORT const char* sv_config_getProductString(const SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_setWorkDirectory(SvConfig_s* config, const char* path);
SV_EXPORT const char* sv_config_getWorkDirectory(const SvConfig_s* config);

SV_EXPORT SvErrorCode sv_config_addSvdb(SvConfig_s* config, const char* host, uint16_t port, uint32_t priority);
SV_EXPORT void sv_config_clearSvdbs(SvConfig_s* config);
/* NULL-terminated, in the order added. */
SV_EXPORT SvSvdb_s* const* sv_config_getSvdbs(const SvConfig_s* config);
/* Seconds, not 0. */
SV_EXPORT SvErrorCode sv_config_setSvdbConnectTimeout(SvConfig_s* config, uint32_t seconds);
SV_EXPORT uint32_t sv_config_getSvdbConnectTimeout(const SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_setSvdbDataTimeout(SvConfig_s* config, uint32_t seconds);
SV_EXPORT uint32_t sv_config_getSvdbDataTimeout(const SvConfig_s* config);
/* The client's RSA private key and the server's RSA public key, DER of
 * PKCS#1, copied; there is no getter. */
SV_EXPORT SvErrorCode sv_config_setSvdbKeys(SvConfig_s* config, const void* clientKey, size_t clientLength,
                                            const void* serverKey, size_t serverLength);
/* The installation's identification, sent when a session connects. */
SV_EXPORT SvErrorCode sv_config_setSvdbClientIdentity(SvConfig_s* config, const char* identity);
SV_EXPORT const char* sv_config_getSvdbClientIdentity(const SvConfig_s* config);
/* Use-proxy mode: sv_engine_create forks a child process that holds the
 * engine's sessions with the servers; the engine, and every process the
 * host forks from its creator afterwards, reach the servers through it.
 * Create such an engine before the host starts threads of its own, and
 * destroy it in the process that created it: only there does
 * sv_engine_destroy stop the child. */
SV_EXPORT SvErrorCode sv_config_setUseProxy(SvConfig_s* config, sv_bool_t useProxy);
SV_EXPORT sv_bool_t sv_config_getUseProxy(const SvConfig_s* config);

SV_EXPORT SvErrorCode sv_config_setSocksProxy(SvConfig_s* config, const char* host, uint16_t port);
SV_EXPORT const char* sv_config_getSocksProxyHost(const SvConfig_s* config);
SV_EXPORT uint16_t sv_config_getSocksProxyPort(const SvConfig_s* config);
/* Two NULL or empty texts remove the credentials. */
SV_EXPORT SvErrorCode sv_config_setSocksProxyCredentials(SvConfig_s* config, const char* user,
                                                         const char* password);
SV_EXPORT const char* sv_config_getSocksProxyUsername(const SvConfig_s* config);
SV_EXPORT const char* sv_config_getSocksProxyPassword(const SvConfig_s* config);

/* Extension lists: names separated by "," or ";", the "." optional. */
SV_EXPORT SvErrorCode sv_config_setDangerousExtensionList(SvConfig_s* config, const char* list);
SV_EXPORT const char* sv_config_getDangerousExtensionList(const SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_setBulkPornIsSpam(SvConfig_s* config, sv_bool_t value);
SV_EXPORT sv_bool_t sv_config_getBulkPornIsSpam(const SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_setBulkAdvIsSpam(SvConfig_s* config, sv_bool_t value);
SV_EXPORT sv_bool_t sv_config_getBulkAdvIsSpam(const SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_setEnableGtube(SvConfig_s* config, sv_bool_t value);
SV_EXPORT sv_bool_t sv_config_getEnableGtube(const SvConfig_s* config);
/* The mailing id is XORed with these 4 bytes and Base64-encoded: that
 * scrambles it, it does not protect it. */
SV_EXPORT SvErrorCode sv_config_setMailingIdKey(SvConfig_s* config, const unsigned char key[4]);
SV_EXPORT const unsigned char* sv_config_getMailingIdKey(const SvConfig_s* config);

SV_EXPORT SvErrorCode sv_config_setEnableAntivir(SvConfig_s* config, sv_bool_t value);
SV_EXPORT sv_bool_t sv_config_getEnableAntivir(const SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_setAntivirPort(SvConfig_s* config, uint16_t port);
SV_EXPORT uint16_t sv_config_getAntivirPort(const SvConfig_s* config);
/* 0: no depth is given to the scanner. */
SV_EXPORT SvErrorCode sv_config_setAntivirScanDepth(SvConfig_s* config, int32_t depth);
SV_EXPORT int32_t sv_config_getAntivirScanDepth(const SvConfig_s* config);
/* Exactly "*": every attachment. */
SV_EXPORT SvErrorCode sv_config_setAntivirExtensionList(SvConfig_s* config, const char* list);
SV_EXPORT const char* sv_config_getAntivirExtensionList(const SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_setAntivirScanAlways(SvConfig_s* config, sv_bool_t value);
SV_EXPORT sv_bool_t sv_config_getAntivirScanAlways(const SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_setAntivirMaxPoolSize(SvConfig_s* config, int32_t size);
SV_EXPORT int32_t sv_config_getAntivirMaxPoolSize(const SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_setAntivirArcMaxFileSize(SvConfig_s* config, int32_t size);
SV_EXPORT int32_t sv_config_getAntivirArcMaxFileSize(const SvConfig_s* config);

SV_EXPORT void sv_config_setLogCallback(SvConfig_s* config, SvLogCallback callback);
SV_EXPORT SvErrorCode sv_config_setLogContext(SvConfig_s* config, void* context);
SV_EXPORT void* sv_config_getLogContext(const SvConfig_s* config);
/* All three functions must be set; they cannot be removed again. */
SV_EXPORT SvErrorCode sv_config_setMemoryCallbacks(SvConfig_s* config, SvMemoryCallbacks_s callbacks);
/* Only kept: the memory callbacks get the request's context. */
SV_EXPORT SvErrorCode sv_config_setMemoryContext(SvConfig_s* config, void* context);
SV_EXPORT void* sv_config_getMemoryContext(const SvConfig_s* config);
SV_EXPORT SvErrorCode sv_config_setNetCallbacks(SvConfig_s* config, SvNetCallbacks_s callbacks);
SV_EXPORT void sv_config_setSleepCallback(SvConfig_s* config, SvSleepCallback callback);

/* Engine. On failure NULL, the code through code (if not NULL) and the
 * text, cut to length - 1 characters and NUL-ended, into text (if length is
 * not 0). Requests must be destroyed before their engine. */
SV_EXPORT SvEngine_s* sv_engine_create(const SvConfig_s* config, SvErrorCode* code, char* text, uint32_t length);
SV_EXPORT void sv_engine_destroy(SvEngine_s* engine);
/* Refreshes the downloaded data when it is due; safe from many threads. */
SV_EXPORT SvErrorCode sv_engine_update(SvEngine_s* engine);
/* The engine's own copy: read it, never destroy it. */
SV_EXPORT SvConfig_s* sv_engine_getConfig(SvEngine_s* engine);
SV_EXPORT SvErrorCode sv_engine_getError(const SvEngine_s* engine);
SV_EXPORT const char* sv_engine_getErrorString(const SvEngine_s* engine);
SV_EXPORT void sv_engine_clearError(SvEngine_s* engine);

/* Requests: one mail each; sv_request_clear before the next. */
SV_EXPORT SvRequest_s* sv_request_create(SvEngine_s* engine);
SV_EXPORT void sv_request_clear(SvRequest_s* request);
SV_EXPORT void sv_request_destroy(SvRequest_s* request);
SV_EXPORT SvErrorCode sv_request_getError(const SvRequest_s* request);
SV_EXPORT const char* sv_request_getErrorString(const SvRequest_s* request);
SV_EXPORT void sv_request_clearError(SvRequest_s* request);

SV_EXPORT SvErrorCode sv_request_setMemoryContext(SvRequest_s* request, void* context);
SV_EXPORT void* sv_request_getMemoryContext(const SvRequest_s* request);
SV_EXPORT SvErrorCode sv_request_setLogContext(SvRequest_s* request, void* context);
SV_EXPORT void* sv_request_getLogContext(const SvRequest_s* request);

/* A struct sockaddr of family AF_INET or AF_INET6. */
SV_EXPORT SvErrorCode sv_request_setSourceSockAddress(SvRequest_s* request, const void* address);
/* IPv4 and port in host byte order. */
SV_EXPORT SvErrorCode sv_request_setSourceAddress(SvRequest_s* request, uint32_t ip, uint16_t port);
SV_EXPORT SvErrorCode sv_request_setMailFrom(SvRequest_s* request, const char* mailFrom);
SV_EXPORT SvErrorCode sv_request_addRcptTo(SvRequest_s* request, const char* rcptTo);
SV_EXPORT SvErrorCode sv_request_addRcptToWithFeatures(SvRequest_s* request, const char* rcptTo,
                                                       SvScanFeature features);
/* A NULL-terminated array; replaces the recipients. */
SV_EXPORT SvErrorCode sv_request_setRcptTos(SvRequest_s* request, const char* const* rcptTos);
SV_EXPORT SvErrorCode sv_request_setEnvelope(SvRequest_s* request, const char* mailFrom,
                                             const char* const* rcptTos);
SV_EXPORT const char* sv_request_getMailFrom(const SvRequest_s* request);
SV_EXPORT const char* const* sv_request_getRcptTos(const SvRequest_s* request);

SV_EXPORT SvErrorCode sv_request_setScanFeatures(SvRequest_s* request, SvScanFeature features);
SV_EXPORT SvScanFeature sv_request_getScanFeatures(const SvRequest_s* request);
/* 0: no virus scan; 1: the antivirus daemon may scan this mail. */
SV_EXPORT SvErrorCode sv_request_setVirusScanner(SvRequest_s* request, int value);
SV_EXPORT int sv_request_getVirusScanner(const SvRequest_s* request);
SV_EXPORT SvErrorCode sv_request_setScanId(SvRequest_s* request, const char* scanId);
SV_EXPORT const char* sv_request_getScanId(const SvRequest_s* request);

/* Offset and length 0 and 0: the whole file. The descriptor stays open;
 * the buffer must stay unchanged during the call. */
SV_EXPORT SvErrorCode sv_request_scanFile(SvRequest_s* request, const char* fileName, uint64_t offset,
                                          uint64_t length);
SV_EXPORT SvErrorCode sv_request_scanFd(SvRequest_s* request, int fd, uint64_t offset, uint64_t length);
SV_EXPORT SvErrorCode sv_request_scanBuffer(SvRequest_s* request, const void* buffer, uint64_t size);

/* Noc reports of a scanned request to the classification database: a
 * frozen mail announced with its freezing reason (0 to 10) and a comment
 * text, or withdrawn. */
SV_EXPORT SvErrorCode sv_request_nocInsert(SvRequest_s* request, uint32_t reason, const char* text);
SV_EXPORT SvErrorCode sv_request_nocRemove(SvRequest_s* request);

/* Results of the last scan. */
SV_EXPORT SvResult_s* const* sv_request_getResults(const SvRequest_s* request);
SV_EXPORT const char* sv_request_getUniqueID(const SvRequest_s* request);
SV_EXPORT SvMajorType sv_request_getMajorType(const SvRequest_s* request);
SV_EXPORT SvMinorType sv_request_getMinorType(const SvRequest_s* request);
SV_EXPORT SvMajorType sv_request_getFallbackType(const SvRequest_s* request);
SV_EXPORT SvMajorType sv_request_getMajorTypeWithFeatures(const SvRequest_s* request, SvScanFeature features);
SV_EXPORT SvMinorType sv_request_getMinorTypeWithFeatures(const SvRequest_s* request, SvScanFeature features);
SV_EXPORT SvMajorType sv_request_getFallbackTypeWithFeatures(const SvRequest_s* request,
                                                             SvScanFeature features);
SV_EXPORT SvCounterValue sv_request_getSuspectCounter(const SvRequest_s* request);
/* The id texts share one buffer: each call overwrites the text that any of
 * the three returned before. */
SV_EXPORT const char* sv_request_getSorvaneID(SvRequest_s* request);
SV_EXPORT const char* sv_request_getSorvaneIDWithFeatures(SvRequest_s* request, SvScanFeature features);
SV_EXPORT const char* sv_request_getMailingID(SvRequest_s* request);
SV_EXPORT const char* sv_request_getVirusName(SvRequest_s* request);
/* IPv4 in host byte order; 0 for IPv6 or none. */
SV_EXPORT uint32_t sv_request_getSourceIP(const SvRequest_s* request);
SV_EXPORT uint16_t sv_request_getSourcePort(const SvRequest_s* request);

SV_EXPORT SvScanFeature sv_result_getScanFeatures(const SvResult_s* result);
SV_EXPORT const char* sv_result_getMimeId(const SvResult_s* result);
SV_EXPORT SvMajorType sv_result_getMajorType(const SvResult_s* result);
SV_EXPORT SvMinorType sv_result_getMinorType(const SvResult_s* result);
SV_EXPORT int32_t sv_result_getReasonId(const SvResult_s* result);
SV_EXPORT SvCounterValue sv_result_getCounter(const SvResult_s* result);
SV_EXPORT const char* sv_result_getDetail(const SvResult_s* result);

#ifdef __cplusplus
}
#endif

#endif
