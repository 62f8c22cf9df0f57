// Whole scans through the C interface against the fake classification-
// database server and the fake antivirus daemon on 127.0.0.1: GTUBE and
// EICAR end to end, a scan without keys, the noc reports, and the host's
// memory callbacks during a scan over the in-memory classification.
#include "SdkTestSupport.h"

#include "libantivirus/tests/FakeSavapiDaemon.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

using namespace tamrix;
using tamrix::sdk_test::usableConfig;
using tamrix::svproto::test::FakeSvdbServer;
using tamrix::svproto::test::TestKeys;

namespace {

std::string eicarMail()
{
    return "From: alice@example.com\r\nTo: bob@example.org\r\nSubject: attached\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: text/plain\r\n\r\nsee the file\r\n"
           "--b1\r\nContent-Type: application/octet-stream\r\n"
           "Content-Disposition: attachment; filename=\"test.com\"\r\n\r\n" +
           antivirus::test::eicar() + "\r\n--b1--\r\n";
}

// An engine against the fake server, with the test keys unless told not to.
class ServerEngine {
public:
    // adjust is a plain function pointer, so callers pass capture-free lambdas; value is handed to
    // it unchanged, which is how the EICAR test gets the daemon's port into the configuration.
    explicit ServerEngine(FakeSvdbServer& server, bool keys = true,
                          void (*adjust)(SvConfig_s*, std::uint16_t) = nullptr, std::uint16_t value = 0)
        : dir("tamrix-sdk-scan")
    {
        SvConfig_s* config = usableConfig(dir.path(), server.port());
        // With keys false the configuration keeps no classification-database keys, which the
        // key-less scan test relies on.
        if (keys) {
            const svproto::SvdbClientConfig pair = TestKeys::instance().clientConfig();
            sv_config_setSvdbKeys(config, pair.clientKey.data(), pair.clientKey.size(), pair.serverKey.data(),
                                  pair.serverKey.size());
        }
        if (adjust != nullptr)
            adjust(config, value);
        // On failure the engine leaves its code and message in code and text; tests print text
        // when request comes out null.
        engine = sv_engine_create(config, &code, text, sizeof text);
        // The configuration is released right after creation; nothing in this class reads it
        // again.
        sv_config_destroy(config);
        // No request is made without an engine, so a null request is the single sign tests check
        // for a failed creation.
        request = engine != nullptr ? sv_request_create(engine) : nullptr;
    }
    // The request is destroyed before the engine it was created from.
    ~ServerEngine()
    {
        sv_request_destroy(request);
        sv_engine_destroy(engine);
    }
    // Copying is refused because two copies would both destroy the same engine and request
    // handles.
    ServerEngine(const ServerEngine&) = delete;
    ServerEngine& operator=(const ServerEngine&) = delete;

    // The request keeps its state from one scan to the next; the GTUBE test relies on this for its
    // second scan.
    SvErrorCode scan(const std::string& mail) { return sv_request_scanBuffer(request, mail.data(), mail.size()); }

    base::test::TempDir dir;
    // Stays -1 unless engine creation writes a code.
    SvErrorCode code = -1;
    char text[256] = {};
    SvEngine_s* engine = nullptr;
    SvRequest_s* request = nullptr;
};

class SdkScanPeersTest : public ::testing::Test {
protected:
    // Each test is skipped, not failed, when the test keys cannot be loaded or the fake server did
    // not start.
    void SetUp() override
    {
        if (!TestKeys::instance().ok())
            GTEST_SKIP() << TestKeys::instance().failure();
        if (!server.started())
            GTEST_SKIP() << server.failure();
    }

    // A fresh fake server per test, so server.requests(type) counts only what that test caused.
    FakeSvdbServer server;
};

// The host's allocator: counts the calls with the context it was given,
// and can refuse every malloc.
struct HostHeap {
    static void* allocate(void* context, std::size_t size)
    {
        auto* heap = static_cast<HostHeap*>(context);
        std::lock_guard<std::mutex> guard(heap->mutex);
        ++heap->mallocs;
        // A size of 0 becomes 1, so a granted block is never the null that would read as a
        // refusal.
        return heap->refuse ? nullptr : std::malloc(size == 0 ? 1 : size);
    }
    static void* reallocate(void* context, void* block, std::size_t size)
    {
        auto* heap = static_cast<HostHeap*>(context);
        std::lock_guard<std::mutex> guard(heap->mutex);
        ++heap->reallocs;
        // When refusing, realloc is not called, so the old block stays with the caller; size 0
        // becomes 1 so realloc never frees the block behind the caller's back.
        return heap->refuse ? nullptr : std::realloc(block, size == 0 ? 1 : size);
    }
    static void release(void* context, void* block)
    {
        auto* heap = static_cast<HostHeap*>(context);
        std::lock_guard<std::mutex> guard(heap->mutex);
        // Releases are counted and carried out even while refuse is set; only malloc and realloc
        // can be refused.
        ++heap->frees;
        std::free(block);
    }

    std::mutex mutex;
    // Read by allocate and reallocate under the same mutex that guards the counters.
    bool refuse = false;
    int mallocs = 0;
    int reallocs = 0;
    int frees = 0;
};

} // namespace

TEST_F(SdkScanPeersTest, GtubeIsSpamWithItsIdSlots)
{
    ServerEngine e(server, true, [](SvConfig_s* config, std::uint16_t) { sv_config_setEnableGtube(config, 1); });
    ASSERT_NE(nullptr, e.request) << e.text;
    sv_request_addRcptTo(e.request, "bob@example.org");
    ASSERT_EQ(SV_OK, e.scan(sdk_test::GTUBE_MAIL)) << sv_request_getErrorString(e.request);
    EXPECT_EQ(SV_MAJOR_SPAM, sv_request_getMajorType(e.request));
    const std::string id = sv_request_getSorvaneID(e.request);
    // Checked first so that substr(id.size() - 9) cannot throw; "/0-0/0-18" is exactly 9
    // characters.
    ASSERT_GE(id.size(), std::strlen("/0-0/0-18")) << id;
    EXPECT_EQ("/0-0/0-18", id.substr(id.size() - 9)) << id;
    // find returning 0 means the SorvaneID starts with the unique id.
    EXPECT_EQ(0, id.find(sv_request_getUniqueID(e.request))) << id;
    // Exactly one type-2 request reached the server for this scan.
    EXPECT_EQ(1u, server.requests(2).size());

    // A second scan without a clear replaces the id and the results.
    const std::string first = sv_request_getUniqueID(e.request);
    ASSERT_EQ(SV_OK, e.scan("Subject: plain\r\n\r\nnothing here\r\n"));
    EXPECT_NE(first, sv_request_getUniqueID(e.request));
    EXPECT_NE(SV_MAJOR_SPAM, sv_request_getMajorType(e.request));
}

TEST_F(SdkScanPeersTest, EicarIsAVirusWithItsName)
{
    antivirus::test::FakeSavapiDaemon daemon;
    if (!daemon.started())
        GTEST_SKIP() << daemon.failure();
    ServerEngine e(
        server, true,
        [](SvConfig_s* config, std::uint16_t port) {
            sv_config_setEnableAntivir(config, 1);
            sv_config_setAntivirPort(config, port);
            // With the extension list "*", the test.com attachment is handed to the daemon.
            sv_config_setAntivirExtensionList(config, "*");
        },
        daemon.port());
    ASSERT_NE(nullptr, e.request) << e.text;
    // Virus scanning is switched on for this request as well as in the configuration.
    ASSERT_EQ(SV_OK, sv_request_setVirusScanner(e.request, 1));
    ASSERT_EQ(SV_OK, e.scan(eicarMail())) << sv_request_getErrorString(e.request);
    EXPECT_EQ(SV_MAJOR_DANGEROUS, sv_request_getMajorType(e.request));
    EXPECT_EQ(SV_MINOR_DANGEROUS_VIRUS, sv_request_getMinorType(e.request));
    EXPECT_STREQ("Eicar-Test-Signature", sv_request_getVirusName(e.request));
    bool scanned = false;
    for (const std::string& command : daemon.commands())
        scanned = scanned || command.compare(0, 5, "SCAN ") == 0;
    EXPECT_TRUE(scanned);
}

TEST_F(SdkScanPeersTest, ScanWithoutKeysFailsWithTheCodecsText)
{
    ServerEngine e(server, false);
    ASSERT_NE(nullptr, e.request) << e.text;
    EXPECT_EQ(SV_ERROR_GENERIC, e.scan("Subject: s\r\n\r\nbody\r\n"));
    // The key codec refuses the empty keys before anything is sent.
    EXPECT_NE(nullptr, std::strstr(sv_request_getErrorString(e.request), "Invalid RSA key data"))
        << sv_request_getErrorString(e.request);
    EXPECT_EQ(SV_ERROR_GENERIC, sv_request_getError(e.request));
    // An empty list of type-2 requests shows the scan failed before contacting the server.
    EXPECT_TRUE(server.requests(2).empty());
}

TEST_F(SdkScanPeersTest, NocReportsOfAScannedRequest)
{
    ServerEngine e(server);
    ASSERT_NE(nullptr, e.request) << e.text;
    sv_request_setMailFrom(e.request, "alice@example.com");
    sv_request_addRcptTo(e.request, "bob@example.org");
    ASSERT_EQ(SV_OK, e.scan("Subject: s\r\n\r\nbody\r\n")) << sv_request_getErrorString(e.request);
    const std::string id = sv_request_getUniqueID(e.request);

    EXPECT_EQ(SV_OK, sv_request_nocInsert(e.request, 3, "held for review"));
    EXPECT_EQ(SV_OK, sv_request_nocRemove(e.request));
    // A reason the engine does not know is refused before anything is sent.
    for (std::uint32_t reason : {11u, 0x80000000u, 0xffffffffu}) {
        EXPECT_EQ(SV_ERROR_GENERIC, sv_request_nocInsert(e.request, reason, "none")) << reason;
        EXPECT_NE(nullptr, std::strstr(sv_request_getErrorString(e.request), "invalid freezing reason"))
            << sv_request_getErrorString(e.request);
    }

    const std::vector<std::string> nocs = server.requests(6);
    // The scan's own statistics report comes first.
    ASSERT_EQ(3u, nocs.size());
    for (const std::string& noc : nocs)
        EXPECT_NE(std::string::npos, noc.find(id));
    EXPECT_NE(std::string::npos, nocs[1].find("held for review"));
    EXPECT_NE(std::string::npos, nocs[1].find("bob"));

    // The server gone: the failure is recorded, nothing escapes.
    server.stop();
    // The error is cleared first so the non-empty string checked below can only come from this
    // nocRemove.
    sv_request_clearError(e.request);
    EXPECT_EQ(SV_ERROR_GENERIC, sv_request_nocRemove(e.request));
    EXPECT_STRNE("", sv_request_getErrorString(e.request));
}

// The scan's allocations reach the host's functions with the request's
// context (not the configuration's); a host malloc that gives nothing
// fails the scan with 1.
TEST(SdkScanMemoryTest, HostAllocatorGetsTheRequestsContext)
{
    base::test::TempDir dir("tamrix-sdk-scan");
    engine::MemoryDatabaseClient client;
    HostHeap configHeap;
    HostHeap requestHeap;
    // The engine is built over the in-memory client below, passed to sdk::createEngine, rather
    // than through the fake server.
    SvConfig_s* config = usableConfig(dir.path(), 1);
    ASSERT_EQ(SV_OK,
              sv_config_setMemoryCallbacks(config, {&HostHeap::allocate, &HostHeap::reallocate, &HostHeap::release}));
    // The configuration gets its own counting heap so the test can show that no scan allocation is
    // made with it.
    sv_config_setMemoryContext(config, &configHeap);
    SvErrorCode code = -1;
    char text[256] = {};
    SvEngine_s* engine = sdk::createEngine(config, &client, &code, text, sizeof text);
    sv_config_destroy(config);
    ASSERT_NE(nullptr, engine) << text;
    SvRequest_s* request = sv_request_create(engine);
    // The request's context differs from the configuration's; scans must reach requestHeap.
    sv_request_setMemoryContext(request, &requestHeap);
    const std::string mail = "Subject: s\r\nContent-Type: text/html\r\n\r\n<html><body><p>Hello <a "
                             "href=\"http://example.org/x\">there</a></p></body></html>\r\n";
    ASSERT_EQ(SV_OK, sv_request_scanBuffer(request, mail.data(), mail.size())) << sv_request_getErrorString(request);
    EXPECT_GT(requestHeap.mallocs, 0);
    // All three configHeap counters stay at zero: no malloc, realloc or free through the
    // configuration's context.
    EXPECT_EQ(0, configHeap.mallocs + configHeap.reallocs + configHeap.frees);

    // From here every malloc and realloc through requestHeap returns null, so the same scan must
    // now fail with SV_ERROR_OUT_OF_MEMORY.
    requestHeap.refuse = true;
    EXPECT_EQ(SV_ERROR_OUT_OF_MEMORY, sv_request_scanBuffer(request, mail.data(), mail.size()));
    EXPECT_STREQ("Out of memory", sv_request_getErrorString(request));
    // The request is destroyed before its engine, as in ServerEngine.
    sv_request_destroy(request);
    sv_engine_destroy(engine);
}
