/*
 * A host written in C99 over the shared library: the header must compile
 * alone under -std=c99 -pedantic, and every code and text a host relies on
 * is checked here as a host sees it. Exit status 0 when every check held.
 */
#define _POSIX_C_SOURCE 200809L

#include "libsdk/sorvane_sdk.h"

#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

/* Counts the failed checks across all check functions; main turns the count into the exit status. */
static int failures = 0;

/* Logs the file, line and source text of a false condition and counts it, but never stops, so
   later checks still run and one run reports every failure. */
#define CHECK(cond)                                                        \
    do {                                                                   \
        if (!(cond)) {                                                     \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                    \
        }                                                                  \
    } while (0)

/* True only when both strings are non-NULL and equal, so a NULL string from the library fails the
   check instead of crashing strcmp. */
static int sameText(const char* a, const char* b)
{
    return a != NULL && b != NULL && strcmp(a, b) == 0;
}

/* NULL text never matches, and prefix must be non-NULL. Only strlen(prefix) bytes are compared, so
   a text shorter than the prefix stops at its own terminator and fails. */
static int startsWith(const char* text, const char* prefix)
{
    return text != NULL && strncmp(text, prefix, strlen(prefix)) == 0;
}

/* A port of 127.0.0.1 on which nothing listens. */
static uint16_t closedPort(void)
{
    /* Binding to port 0 lets the system pick an unused loopback port, which getsockname reads
       back. The socket never listens and is closed before returning. Returns 0 if the socket, the
       bind or the lookup fails. */
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    uint16_t port = 0;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && bind(fd, (struct sockaddr*)&address, sizeof address) == 0 &&
        getsockname(fd, (struct sockaddr*)&address, &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

/* Checks the version numbers against both the functions and the header macros. It then walks the
   version-control text, which must be exactly three lines in this order: a label, 40 lower-case
   hex digits and a newline, followed by the terminator. */
static void checkVersions(void)
{
    const char* vcsid = sv_vcsid();
    const char* names[3] = {"3rd-party: ", "libraries: ", "sorvane-sdk: "};
    int i;
    CHECK(sv_majorVersion() == SV_VERSION_MAJOR && SV_VERSION_MAJOR == 4);
    CHECK(sv_minorVersion() == SV_VERSION_MINOR && SV_VERSION_MINOR == 0);
    CHECK(sv_revision() == SV_VERSION_REVISION && SV_VERSION_REVISION == 0);
    for (i = 0; i < 3; ++i) {
        size_t k;
        CHECK(startsWith(vcsid, names[i]));
        /* Stops at a missing label, because the offsets below would no longer point at the digits
           and could read past the terminator. */
        if (!startsWith(vcsid, names[i]))
            return;
        vcsid += strlen(names[i]);
        /* Only 0-9 and a-f pass, so upper-case hex digits fail here. */
        for (k = 0; k < 40; ++k)
            CHECK((vcsid[k] >= '0' && vcsid[k] <= '9') || (vcsid[k] >= 'a' && vcsid[k] <= 'f'));
        CHECK(vcsid[40] == '\n');
        /* Skips the 40 digits and the newline, landing on the next label. */
        vcsid += 41;
    }
    CHECK(*vcsid == '\0');
    CHECK(sv_compilerName() != NULL && sv_compilerVersion() != NULL);
}

/* Every entry point given a NULL handle must return its sentinel: SV_ERROR_INVALID_ARGUMENT for
   codes, NULL for pointers, 0 for flags and counters, and SV_MAJOR_UNKNOWN for the type. */
static void checkNullHandles(void)
{
    CHECK(sv_config_getError(NULL) == SV_ERROR_INVALID_ARGUMENT);
    CHECK(sv_engine_getError(NULL) == SV_ERROR_INVALID_ARGUMENT);
    CHECK(sv_request_getError(NULL) == SV_ERROR_INVALID_ARGUMENT);
    CHECK(sv_config_getErrorString(NULL) == NULL);
    CHECK(sv_engine_getErrorString(NULL) == NULL);
    CHECK(sv_request_getErrorString(NULL) == NULL);
    /* The void functions have no result to check; the test only requires that they return when
       given a NULL handle. */
    sv_config_clearError(NULL);
    sv_engine_clearError(NULL);
    sv_request_clearError(NULL);
    sv_config_destroy(NULL);
    sv_engine_destroy(NULL);
    sv_request_destroy(NULL);
    sv_request_clear(NULL);
    CHECK(sv_config_setProductString(NULL, "p") == SV_ERROR_INVALID_ARGUMENT);
    CHECK(sv_config_getProductString(NULL) == NULL);
    CHECK(sv_config_getSvdbs(NULL) == NULL);
    CHECK(sv_config_getUseProxy(NULL) == 0);
    CHECK(sv_engine_update(NULL) == SV_ERROR_INVALID_ARGUMENT);
    CHECK(sv_engine_getConfig(NULL) == NULL);
    CHECK(sv_request_create(NULL) == NULL);
    CHECK(sv_request_addRcptTo(NULL, "a@b") == SV_ERROR_INVALID_ARGUMENT);
    CHECK(sv_request_scanBuffer(NULL, "x", 1) == SV_ERROR_INVALID_ARGUMENT);
    CHECK(sv_request_nocInsert(NULL, 0, "t") == SV_ERROR_INVALID_ARGUMENT);
    CHECK(sv_request_nocRemove(NULL) == SV_ERROR_INVALID_ARGUMENT);
    CHECK(sv_request_getMajorType(NULL) == SV_MAJOR_UNKNOWN);
    CHECK(sv_request_getSorvaneID(NULL) == NULL);
    CHECK(sv_request_getResults(NULL) == NULL);
    CHECK(sv_result_getDetail(NULL) == NULL);
    CHECK(sv_result_getCounter(NULL) == 0);
}

/* One setter call with fixed bad arguments, so the table below can pair each call with the code
   and text it must leave behind. */
typedef SvErrorCode (*ConfigCall)(SvConfig_s* config);

/* Each helper makes exactly one call that the config must refuse. A NULL product is treated the
   same as an empty one. */
static SvErrorCode emptyProduct(SvConfig_s* c) { return sv_config_setProductString(c, ""); }
static SvErrorCode nullProduct(SvConfig_s* c) { return sv_config_setProductString(c, NULL); }
/* 31 characters, one past the 30-character limit named in the expected text. */
static SvErrorCode longProduct(SvConfig_s* c) { return sv_config_setProductString(c, "1234567890123456789012345678901"); }
static SvErrorCode emptyDirectory(SvConfig_s* c) { return sv_config_setWorkDirectory(c, ""); }
static SvErrorCode emptySvdbHost(SvConfig_s* c) { return sv_config_addSvdb(c, "", 1, 10); }
static SvErrorCode zeroSvdbPort(SvConfig_s* c) { return sv_config_addSvdb(c, "svdb.invalid", 0, 10); }
static SvErrorCode emptySocksHost(SvConfig_s* c) { return sv_config_setSocksProxy(c, NULL, 1080); }
static SvErrorCode zeroSocksPort(SvConfig_s* c) { return sv_config_setSocksProxy(c, "socks.invalid", 0); }
static SvErrorCode passwordOnly(SvConfig_s* c) { return sv_config_setSocksProxyCredentials(c, "", "secret"); }
static SvErrorCode zeroAntivirPort(SvConfig_s* c) { return sv_config_setAntivirPort(c, 0); }
static SvErrorCode emptyKeys(SvConfig_s* c) { return sv_config_setSvdbKeys(c, "k", 0, "k", 1); }
/* Memory callbacks with all three pointers NULL. This case and the zeroed net callbacks below
   expect code 11, not the 9 of the other cases. */
static SvErrorCode memoryWithoutFree(SvConfig_s* c)
{
    SvMemoryCallbacks_s callbacks;
    callbacks.malloc = NULL;
    callbacks.realloc = NULL;
    callbacks.free = NULL;
    return sv_config_setMemoryCallbacks(c, callbacks);
}
static SvErrorCode netWithoutAll(SvConfig_s* c)
{
    SvNetCallbacks_s callbacks;
    memset(&callbacks, 0, sizeof callbacks);
    return sv_config_setNetCallbacks(c, callbacks);
}

/* code is both the return value and the recorded error; text is the exact recorded message. */
struct ConfigCase {
    ConfigCall call;
    SvErrorCode code;
    const char* text;
};

static void checkConfigTables(void)
{
    static const struct ConfigCase cases[] = {
        {emptyProduct, 9, "Product string must not be empty."},
        {nullProduct, 9, "Product string must not be empty."},
        {longProduct, 9, "Product string must not be longer than 30 characters."},
        {emptyDirectory, 9, "Working directory path must not be empty."},
        {emptySvdbHost, 9, "Svdb host name must not be empty."},
        {zeroSvdbPort, 9, "Svdb port must not be 0."},
        {emptySocksHost, 9, "SOCKS proxy host name must not be empty."},
        {zeroSocksPort, 9, "SOCKS proxy port must not be 0."},
        {passwordOnly, 9, "SOCKS proxy password requires username to be set."},
        {zeroAntivirPort, 9, "Antivir port must not be 0."},
        {emptyKeys, 9, "Svdb keys must not be empty."},
        {memoryWithoutFree, 11, "Undefined memory callback"},
        {netWithoutAll, 11, "Undefined net callback"},
    };
    size_t i;
    /* Each case gets a fresh config, because the recorded error is sticky and would otherwise
       carry into the next case. */
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SvConfig_s* config = sv_config_create();
        CHECK(config != NULL);
        CHECK(cases[i].call(config) == cases[i].code);
        /* Sticky: a later success leaves the failure in place. */
        CHECK(sv_config_setProductString(config, "host") == SV_OK);
        CHECK(sv_config_getError(config) == cases[i].code);
        /* Prints the actual text before the check, so a mismatch shows what the library recorded. */
        if (!sameText(sv_config_getErrorString(config), cases[i].text))
            fprintf(stderr, "case %u: %s\n", (unsigned)i, sv_config_getErrorString(config));
        CHECK(sameText(sv_config_getErrorString(config), cases[i].text));
        /* Clearing must reset the code to SV_OK and the text to an empty string, not NULL. */
        sv_config_clearError(config);
        CHECK(sv_config_getError(config) == SV_OK);
        CHECK(sameText(sv_config_getErrorString(config), ""));
        sv_config_destroy(config);
    }
    {
        /* Time-outs of 0 are refused without a record. */
        SvConfig_s* config = sv_config_create();
        CHECK(sv_config_setSvdbDataTimeout(config, 0) == SV_ERROR_INVALID_ARGUMENT);
        CHECK(sv_config_setSvdbConnectTimeout(config, 0) == SV_ERROR_INVALID_ARGUMENT);
        CHECK(sv_config_getError(config) == SV_OK);
        /* The refused call left the default data time-out of 30 in place. */
        CHECK(sv_config_getSvdbDataTimeout(config) == 30);
        /* A NULL password is stored as an empty string, and a NULL username with a NULL password
           clears the username. */
        CHECK(sv_config_setSocksProxyCredentials(config, "user", NULL) == SV_OK);
        CHECK(sameText(sv_config_getSocksProxyUsername(config), "user"));
        CHECK(sameText(sv_config_getSocksProxyPassword(config), ""));
        CHECK(sv_config_setSocksProxyCredentials(config, NULL, NULL) == SV_OK);
        CHECK(sameText(sv_config_getSocksProxyUsername(config), ""));
        /* A NULL list reads back as an empty string, not NULL. */
        CHECK(sv_config_setDangerousExtensionList(config, NULL) == SV_OK);
        CHECK(sameText(sv_config_getDangerousExtensionList(config), ""));
        /* Flags are normalised, so 42 reads back as 1. */
        CHECK(sv_config_setBulkAdvIsSpam(config, 42) == SV_OK);
        CHECK(sv_config_getBulkAdvIsSpam(config) == 1);
        /* After clearing, the server list is still a NULL-terminated array whose first entry is
           NULL. */
        sv_config_clearSvdbs(config);
        CHECK(sv_config_getSvdbs(config)[0] == NULL);
        sv_config_destroy(config);
    }
}

/* Builds the smallest config that engine creation accepts: no built-in servers, a product string,
   the given directory and one server on a closed loopback port with priority 10. The caller
   destroys it, and the setter results are not checked. */
static SvConfig_s* usableConfig(const char* directory)
{
    SvConfig_s* config = sv_config_create();
    /* Built-in servers, if the build names any, are never asked. */
    sv_config_clearSvdbs(config);
    sv_config_setProductString(config, "C host");
    sv_config_setWorkDirectory(config, directory);
    /* If closedPort fails it returns 0. The port-0 server is then refused, as in the zeroSvdbPort
       case, and engine creation fails for having no servers. */
    sv_config_addSvdb(config, "127.0.0.1", closedPort(), 10);
    return config;
}

/* Engine creation checks product, directory and servers in that order. Each step supplies the
   piece the previous failure named, so the next message appears. */
static void checkEngineCreation(const char* directory)
{
    SvErrorCode code = 0;
    char text[256];
    SvConfig_s* config = sv_config_create();
    SvEngine_s* engine;

    /* With no config the code is 9, and the text is written into the caller's buffer of the given
       size. */
    CHECK(sv_engine_create(NULL, &code, text, sizeof text) == NULL);
    CHECK(code == 9 && sameText(text, "No configuration object given"));
    /* Clears the built-in servers so that the third check can fail once product and directory are
       set. */
    sv_config_clearSvdbs(config);
    CHECK(sv_engine_create(config, &code, text, sizeof text) == NULL);
    CHECK(code == 2 && sameText(text, "The product string is not configured"));
    sv_config_setProductString(config, "C host");
    CHECK(sv_engine_create(config, &code, text, sizeof text) == NULL);
    CHECK(code == 2 && sameText(text, "The working directory is not configured"));
    sv_config_setWorkDirectory(config, directory);
    CHECK(sv_engine_create(config, &code, text, sizeof text) == NULL);
    CHECK(code == 2 && sameText(text, "There are no Svdb servers configured"));
    /* Null outputs are allowed. */
    CHECK(sv_engine_create(config, NULL, NULL, 0) == NULL);
    sv_config_destroy(config);

    /* All three required pieces are present, so this failure comes from a later validation of the
       directory, reported as code 11 with a quoted detail after the prefix. */
    config = usableConfig("/nonexistent/directory");
    CHECK(sv_engine_create(config, &code, text, sizeof text) == NULL);
    CHECK(code == 11 && startsWith(text, "The engine configuration is invalid: '"));
    sv_config_destroy(config);

    config = usableConfig(directory);
    /* Turning on the proxy flag without a SOCKS host does not stop creation. */
    sv_config_setUseProxy(config, 1);
    engine = sv_engine_create(config, &code, text, sizeof text);
    CHECK(engine != NULL && code == 0);
    sv_engine_destroy(engine);
    sv_config_destroy(config);

    /* The defaults as the engine keeps them, independent of later changes. */
    config = usableConfig(directory);
    /* The preset values show that success writes 0 to the code but leaves the text buffer
       untouched. */
    code = 77;
    strcpy(text, "untouched");
    engine = sv_engine_create(config, &code, text, sizeof text);
    CHECK(engine != NULL && code == 0 && sameText(text, "untouched"));
    /* Changing and then destroying the host's config after creation must not affect the engine,
       whose own copy is read below. */
    sv_config_setProductString(config, "changed");
    sv_config_destroy(config);
    if (engine != NULL) {
        /* The engine's config is read-only and owned by the engine, so it is not destroyed here. */
        const SvConfig_s* own = sv_engine_getConfig(engine);
        SvSvdb_s* const* servers = sv_config_getSvdbs(own);
        CHECK(sameText(sv_config_getProductString(own), "C host"));
        CHECK(servers[0] != NULL && sameText(servers[0]->host, "127.0.0.1") && servers[0]->priority == 10);
        CHECK(servers[0] != NULL && servers[1] == NULL);
        CHECK(sv_config_getSvdbConnectTimeout(own) == 10 && sv_config_getSvdbDataTimeout(own) == 30);
        CHECK(sv_config_getAntivirPort(own) == 55556 && sv_config_getAntivirScanDepth(own) == 5);
        CHECK(sv_config_getAntivirMaxPoolSize(own) == 3 && sv_config_getAntivirArcMaxFileSize(own) == 0);
        CHECK(!sv_config_getUseProxy(own) && !sv_config_getBulkPornIsSpam(own) && !sv_config_getBulkAdvIsSpam(own));
        CHECK(!sv_config_getEnableGtube(own) && !sv_config_getEnableAntivir(own) && !sv_config_getAntivirScanAlways(own));
        /* Only the lengths of the two default extension lists are checked, not their contents. */
        CHECK(strlen(sv_config_getDangerousExtensionList(own)) == 300);
        CHECK(strlen(sv_config_getAntivirExtensionList(own)) == 629);
        CHECK(sameText(sv_config_getSocksProxyHost(own), "") && sv_config_getSocksProxyPort(own) == 0);
        CHECK(sameText(sv_config_getSvdbClientIdentity(own), ""));
        CHECK(sv_engine_getError(engine) == SV_OK);
        sv_engine_destroy(engine);
    }
}

struct RequestCase {
    const char* name;
    SvErrorCode code;
    SvErrorCode recorded;
    const char* text;
};

/* The engine is created with NULL outputs, and its config is destroyed right away, which the
   engine's own copy allows. A 20-byte mail file in the directory serves the range checks of
   scanFile. */
static void checkRequestTables(const char* directory)
{
    SvConfig_s* config = usableConfig(directory);
    SvEngine_s* engine = sv_engine_create(config, NULL, NULL, 0);
    SvRequest_s* request;
    char path[512];
    FILE* file;
    struct sockaddr_un local;
    struct sockaddr_in6 v6;
    const char* rcpts[] = {"one@example.org", "no-at-sign", "three@example.org", NULL};
    const char* noRcpts[] = {NULL};
    sv_config_destroy(config);
    CHECK(engine != NULL);
    if (engine == NULL)
        return;
    request = sv_request_create(engine);
    CHECK(request != NULL);

    snprintf(path, sizeof path, "%s/mail.eml", directory);
    file = fopen(path, "wb");
    /* "Subject: x" (10 bytes) plus CRLF, CRLF, "body" (4 bytes) and CRLF gives 20 bytes, the size
       the range cases below compare against. */
    fputs("Subject: x\r\n\r\nbody\r\n", file);
    fclose(file);

/* Clears the error first because errors are sticky, then requires the return value, the recorded
   code and the exact text to agree. The actual text is printed on a mismatch. */
#define EXPECT_RECORD(call, expected, message)                                  \
    do {                                                                        \
        sv_request_clearError(request);                                         \
        CHECK((call) == (expected));                                            \
        CHECK(sv_request_getError(request) == (expected));                      \
        if (!sameText(sv_request_getErrorString(request), message))            \
            fprintf(stderr, "%s: %s\n", #call, sv_request_getErrorString(request)); \
        CHECK(sameText(sv_request_getErrorString(request), message));           \
    } while (0)

    EXPECT_RECORD(sv_request_setSourceSockAddress(request, NULL), 9, "Invalid source socket address");
    memset(&local, 0, sizeof local);
    local.sun_family = AF_UNIX;
    /* A Unix-domain address is refused with code 6, unlike the code 9 of a NULL address. */
    EXPECT_RECORD(sv_request_setSourceSockAddress(request, &local), 6, "Socket address family not supported");
    EXPECT_RECORD(sv_request_setSourceAddress(request, 0, 25), 9, "Invalid source address");
    EXPECT_RECORD(sv_request_setMailFrom(request, ""), 9, "Invalid mail from");
    EXPECT_RECORD(sv_request_setMailFrom(request, NULL), 9, "Invalid mail from");
    EXPECT_RECORD(sv_request_addRcptTo(request, ""), 9, "Invalid rcpt to");
    EXPECT_RECORD(sv_request_addRcptTo(request, "no-at-sign"), 9, "Invalid rcpt to");
    /* A list holding only its NULL terminator counts as an invalid recipient. */
    EXPECT_RECORD(sv_request_setRcptTos(request, noRcpts), 9, "Invalid rcpt to");
    /* The sender is checked first: with an empty sender, the text names the sender even though the
       list also holds an invalid recipient. */
    EXPECT_RECORD(sv_request_setEnvelope(request, "", rcpts), 9, "Invalid mail from");
    EXPECT_RECORD(sv_request_scanFile(request, "", 0, 0), 9, "No file name given");
    EXPECT_RECORD(sv_request_scanFd(request, -1, 0, 0), 9, "Invalid file descriptor given");
    EXPECT_RECORD(sv_request_scanBuffer(request, NULL, 0), 9, "No buffer given");
    /* Offset 1 plus a length of 2^64-1 wraps around, and this gets its own message, distinct from
       a plain excess. */
    EXPECT_RECORD(sv_request_scanFile(request, path, 1, (uint64_t)-1), 9, "Offset or length out of range");
    /* Offset 10 plus length 100 is 110, past the end of the 20-byte file. */
    EXPECT_RECORD(sv_request_scanFile(request, path, 10, 100), 9, "Offset plus length exceed file size");

    /* A sender the address type rejects is a 7 with its text. */
    sv_request_clearError(request);
    /* The request's own check lets this sender through, but the rejection that follows has no
       fixed wording, so only a non-empty text is required. */
    CHECK(sv_request_setMailFrom(request, "no-at-sign") == 7);
    CHECK(sv_request_getError(request) == 7 && strlen(sv_request_getErrorString(request)) > 0);

    /* A missing file: its name, ": " and the failure. */
    sv_request_clearError(request);
    {
        /* Only the prefix is compared, because the failure text after it comes from the system. */
        char missing[600];
        char prefix[620];
        snprintf(missing, sizeof missing, "%s/missing.eml", directory);
        snprintf(prefix, sizeof prefix, "%s: ", missing);
        CHECK(sv_request_scanFile(request, missing, 0, 0) == 7);
        CHECK(startsWith(sv_request_getErrorString(request), prefix));
    }

    /* Not recorded: an unknown virus-scanner value. */
    sv_request_clearError(request);
    CHECK(sv_request_setVirusScanner(request, 2) == 9);
    /* The refused value left the scanner at its previous value of 0. */
    CHECK(sv_request_getError(request) == 0 && sv_request_getVirusScanner(request) == 0);
    CHECK(sv_request_setVirusScanner(request, 1) == 0 && sv_request_getVirusScanner(request) == 1);

    /* Sticky until cleared, and the recipients before the failing one stay. */
    sv_request_clearError(request);
    /* The list fails at its second entry. The first entry stays stored and the third is never
       added, so index 1 holds the terminator. */
    CHECK(sv_request_setRcptTos(request, rcpts) == 9);
    /* A later success returns 0 but leaves the recorded 9 in place. */
    CHECK(sv_request_setMailFrom(request, "Sender@Example.ORG") == 0);
    CHECK(sv_request_getError(request) == 9);
    CHECK(sameText(sv_request_getRcptTos(request)[0], "one@example.org") && sv_request_getRcptTos(request)[1] == NULL);
    CHECK(sameText(sv_request_getMailFrom(request), "Sender@example.org"));

    /* Client addresses. */
    CHECK(sv_request_setSourceAddress(request, 0x0a000001u, 25) == 0);
    CHECK(sv_request_getSourceIP(request) == 0x0a000001u && sv_request_getSourcePort(request) == 25);
    /* The client is ::1 on port 587. The port is given in network order and reads back as 587,
       while the IPv4 getter reads 0 for an IPv6 client. */
    memset(&v6, 0, sizeof v6);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(587);
    v6.sin6_addr.s6_addr[15] = 1;
    CHECK(sv_request_setSourceSockAddress(request, &v6) == 0);
    CHECK(sv_request_getSourceIP(request) == 0 && sv_request_getSourcePort(request) == 587);

    /* Before a scan. */
    CHECK(sv_request_getMajorType(request) == 0 && sv_request_getMinorType(request) == 0);
    CHECK(sv_request_getFallbackType(request) == 0 && sv_request_getSuspectCounter(request) == 1);
    CHECK(sameText(sv_request_getSorvaneID(request), "") && sameText(sv_request_getUniqueID(request), ""));
    CHECK(sv_request_getResults(request)[0] == NULL);

    /* Clear restores everything, contexts included. */
    sv_request_setMemoryContext(request, path);
    sv_request_setLogContext(request, path);
    sv_request_clear(request);
    CHECK(sv_request_getMemoryContext(request) == NULL && sv_request_getLogContext(request) == NULL);
    CHECK(sv_request_getError(request) == 0 && sv_request_getRcptTos(request)[0] == NULL);
    /* The scanner choice of 1 set above survives clear. */
    CHECK(sameText(sv_request_getMailFrom(request), "") && sv_request_getVirusScanner(request) == 1);

    sv_request_destroy(request);
    sv_engine_destroy(engine);
    /* The file is removed so that rmdir in main can delete the then-empty directory. */
    remove(path);
}

int main(void)
{
    /* mkdtemp replaces the trailing XXXXXX in place, so the array must be writable. */
    char directory[] = "/tmp/tamrix-sdk-chost-XXXXXX";
    if (mkdtemp(directory) == NULL) {
        perror("mkdtemp");
        /* Exit status 2 marks a setup failure, distinct from 1 for failed checks. */
        return 2;
    }
    checkVersions();
    checkNullHandles();
    checkConfigTables();
    checkEngineCreation(directory);
    checkRequestTables(directory);
    rmdir(directory);
    if (failures != 0)
        fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
