/*
 * Tests the C++ wrapper over the C interface. It covers how sdkpp::fail maps C error codes and
 * handles to exception classes, the copy behaviour of Config and setters that drop or clamp
 * values, engine creation and its error text, the mapping from engine log levels to log::Log
 * levels, the version, and concurrent updates on one engine. thrownBy records the dynamic type and
 * the message of any SdkError a callable throws, so tests can compare both directly.
 */
#include "libengine/MemoryDatabaseClient.h"
#include "libsdkpp/AlreadyScannedError.h"
#include "libsdkpp/AlreadySetError.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/Engine.h"
#include "libsdkpp/Fail.h"
#include "libsdkpp/FileNotFoundError.h"
#include "libsdkpp/GenericError.h"
#include "libsdkpp/InvalidArgumentError.h"
#include "libsdkpp/InvalidConfigurationError.h"
#include "libsdkpp/NotConfiguredError.h"
#include "libsdkpp/NotSupportedError.h"
#include "libsdkpp/OpenFailedError.h"
#include "libsdkpp/OutOfMemoryError.h"
#include "libsdkpp/Request.h"
#include "libsdkpp/SdkppLogging.h"
#include "libsdkpp/Version.h"
#include "libsdkpp/tests/SdkppTestSupport.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <vector>

using namespace tamrix;
using sdkpp::Config;
using sdkpp_test::LevelSink;

namespace {

// The default type typeid(void) marks that nothing was thrown, since no SdkError has that type.
struct Thrown {
    std::type_index type = typeid(void);
    std::string message;
};

// Only SdkError and its subclasses are caught here; any other exception passes on to gtest.
template <class Call>
Thrown thrownBy(Call call)
{
    try {
        call();
    } catch (const sdkpp::SdkError& e) {
        // typeid of the caught reference gives the dynamic type, so a subclass such as
        // GenericError is told apart from the base SdkError.
        return Thrown{typeid(e), e.message()};
    }
    return Thrown{};
}

} // namespace

TEST(SdkppFail, CodesPickTheirClass)
{
    // Codes 0, 10 and 12 expect the plain SdkError, and every other code listed expects a subclass
    // of its own.
    const std::vector<std::pair<SvErrorCode, std::type_index>> cases = {
        {0, typeid(sdkpp::SdkError)},
        {1, typeid(sdkpp::OutOfMemoryError)},
        {2, typeid(sdkpp::NotConfiguredError)},
        {3, typeid(sdkpp::AlreadySetError)},
        {4, typeid(sdkpp::AlreadyScannedError)},
        {5, typeid(sdkpp::OpenFailedError)},
        {6, typeid(sdkpp::NotSupportedError)},
        {7, typeid(sdkpp::GenericError)},
        {8, typeid(sdkpp::FileNotFoundError)},
        {9, typeid(sdkpp::InvalidArgumentError)},
        {10, typeid(sdkpp::SdkError)},
        {11, typeid(sdkpp::InvalidConfigurationError)},
        {12, typeid(sdkpp::SdkError)},
    };
    for (const auto& c : cases) {
        const Thrown thrown = thrownBy([&] { sdkpp::fail(c.first, "text", __FILE__, __LINE__); });
        EXPECT_EQ(c.second, thrown.type) << c.first;
        EXPECT_EQ("text", thrown.message);
    }
    // A null text becomes "unknown error", while an empty text stays empty, so the two cases are
    // told apart.
    EXPECT_EQ("unknown error", thrownBy([] { sdkpp::fail(9, nullptr, __FILE__, __LINE__); }).message);
    EXPECT_EQ("", thrownBy([] { sdkpp::fail(9, "", __FILE__, __LINE__); }).message);
}

TEST(SdkppFail, HandleFormsReadTheStoredState)
{
    Config config("p");
    // A refused setter throws with the handle's stored text and keeps the previous port, 55556.
    const Thrown port = thrownBy([&] { config.setAntivirPort(0); });
    EXPECT_EQ(std::type_index(typeid(sdkpp::InvalidArgumentError)), port.type);
    EXPECT_EQ("Antivir port must not be 0.", port.message);
    EXPECT_EQ(55556, config.antivirPort());

    // A null handle keeps no text; a fresh one a code 0 and an empty text.
    const Thrown none = thrownBy([] { sdkpp::fail(static_cast<const SvConfig_s*>(nullptr), __FILE__, __LINE__); });
    EXPECT_EQ(std::type_index(typeid(sdkpp::InvalidArgumentError)), none.type);
    EXPECT_EQ("unknown error", none.message);
    SvConfig_s* fresh = sv_config_create();
    // Thrown holds its own string, so the handle can be destroyed before the message is checked.
    const Thrown clean = thrownBy([&] { sdkpp::fail(fresh, __FILE__, __LINE__); });
    sv_config_destroy(fresh);
    EXPECT_EQ(std::type_index(typeid(sdkpp::SdkError)), clean.type);
    EXPECT_EQ("", clean.message);
}

TEST(SdkppConfig, CopiesAndAssignmentsAreIndependent)
{
    Config config("p");
    config.setIdPrefix("gw/1");
    config.setEnableGtube(true);
    // The copy and the original are separate: a new prefix on copy leaves config untouched, and
    // assignment also replaces the product "q" with "p".
    Config copy(config);
    copy.setIdPrefix("other");
    EXPECT_EQ("gw/1", config.idPrefix());
    EXPECT_TRUE(copy.gtubeEnabled());
    Config assigned("q");
    assigned = config;
    EXPECT_EQ("p", assigned.product());
    EXPECT_EQ("gw/1", assigned.idPrefix());
    config.setEnableGtube(false);
    EXPECT_TRUE(assigned.gtubeEnabled());
}

TEST(SdkppConfig, AntivirExtensionsWithEmptyEntries)
{
    Config config("p");
    config.setAntivirExtensions({"exe", "com"});
    // Only a list without a named entry means every attachment.
    config.setAntivirExtensions({"", "zip"});
    // Empty entries are dropped, and "zip" replaces the earlier exe and com.
    EXPECT_EQ((Config::Extensions{"zip"}), config.antivirExtensions());
    EXPECT_FALSE(config.antivirScanAlways());
    // A list of only empty entries sets scan-always and keeps the previous list "zip".
    config.setAntivirExtensions({"", ""});
    EXPECT_TRUE(config.antivirScanAlways());
    EXPECT_EQ((Config::Extensions{"zip"}), config.antivirExtensions());
    config.setAntivirScanAlways(false);
    // An empty list also means scan-always, so the flag that was set false just before turns back
    // on.
    config.setAntivirExtensions({});
    EXPECT_TRUE(config.antivirScanAlways());
}

TEST(SdkppConfig, ArcMaxFileSizeKeepsThirtyTwoBits)
{
    Config config("p");
    // 0x1ffffffff needs 33 bits; only the low 32 bits, 0xffffffff, are kept.
    config.setAntivirArcMaxFileSize(0x1ffffffffL);
    EXPECT_EQ(0xffffffffL, config.antivirArcMaxFileSize());
}

TEST(SdkppEngine, WithoutServersTheEngineTextIsThrown)
{
    base::test::TempDir dir("tamrix-sdkpp");
    Config config("p");
    config.setWorkDirectory(io::Path(dir.path()));
    // With no servers configured, creating the engine fails with the plain SdkError type.
    const Thrown thrown = thrownBy([&] { sdkpp::Engine engine(config); });
    EXPECT_EQ(std::type_index(typeid(sdkpp::SdkError)), thrown.type);
    EXPECT_FALSE(thrown.message.empty());

    // The C interface's own text for the same configuration.
    char text[256] = {};
    Config same("p");
    same.setWorkDirectory(io::Path(dir.path()));
    // The same configuration built by hand through the C functions; the wrapper's message must
    // equal the text sv_engine_create writes into the buffer.
    SvConfig_s* raw = sv_config_create();
    sv_config_setProductString(raw, "p");
    sv_config_setWorkDirectory(raw, dir.path().c_str());
    EXPECT_EQ(nullptr, sv_engine_create(raw, nullptr, text, sizeof text));
    sv_config_destroy(raw);
    EXPECT_EQ(std::string(text), thrown.message);
}

TEST(SdkppEngine, ConfigurationIsTheEnginesCopy)
{
    base::test::TempDir dir("tamrix-sdkpp");
    Config config = sdkpp_test::engineConfig(dir, svproto::test::closedPort());
    config.setIdPrefix("gw");
    // The engine keeps its own copy of the configuration, so the prefix set afterwards does not
    // reach engine.config().
    sdkpp::Engine engine(config);
    config.setIdPrefix("later");
    EXPECT_EQ("gw", engine.config().idPrefix());
    EXPECT_EQ("Test Host", engine.config().product());
    EXPECT_EQ(1u, engine.config().svdbs().size());
}

// Made without keys, an engine warns once through the log of the
// configuration whose setLog it inherited.
TEST(SdkppEngine, CopyWithoutSetLogLogsIntoTheSource)
{
    base::test::TempDir dir("tamrix-sdkpp");
    LevelSink sourceSink;
    LevelSink copySink;
    Config source = sdkpp_test::engineConfig(dir, svproto::test::closedPort());
    source.setLog(sdkpp_test::makeSdkppLog(sourceSink));
    const Config copy(source);
    {
        // The inner scope destroys the engine, after it has logged, before the sinks are read.
        sdkpp::Engine engine(copy);
    }
    // Counts the lines that carry the warning's text and checks that each one is at WARNING level.
    const auto warnings = [](LevelSink& sink) {
        int count = 0;
        for (const auto& line : sink.lines())
            if (line.second == "There are no Svdb keys configured") {
                EXPECT_EQ(log::levels::WARNING, line.first);
                ++count;
            }
        return count;
    };
    EXPECT_EQ(1, warnings(sourceSink));

    // own replaces the inherited log, so its engine warns only into copySink, and sourceSink gains
    // no lines.
    Config own(source);
    own.setLog(sdkpp_test::makeSdkppLog(copySink));
    const std::size_t before = sourceSink.lines().size();
    {
        sdkpp::Engine engine(own);
    }
    EXPECT_EQ(before, sourceSink.lines().size());
    EXPECT_EQ(1, warnings(copySink));
}

TEST(SdkppLogging, EachEngineLevelReachesItsEntry)
{
    LevelSink sink;
    log::Log log = sdkpp_test::makeSdkppLog(sink);
    // Engine levels 0 to 7 map one to one, in order, to DEBUG through EMERGENCY.
    const log::levels::Level expected[] = {log::levels::DEBUG,    log::levels::INFO,  log::levels::NOTICE,
                                           log::levels::WARNING,  log::levels::ERROR, log::levels::CRITICAL,
                                           log::levels::ALERT,    log::levels::EMERGENCY};
    for (int level = 0; level < 8; ++level)
        sdkpp::logFromEngine(&log, static_cast<SvLogLevel>(level), ("line " + std::to_string(level)).c_str());
    const auto lines = sink.lines();
    ASSERT_EQ(8u, lines.size());
    for (int level = 0; level < 8; ++level) {
        EXPECT_EQ(expected[level], lines[level].first) << level;
        EXPECT_EQ("line " + std::to_string(level), lines[level].second) << level;
    }
    EXPECT_EQ("sdkpp-error", sdkpp::LOG_SDKPP_ERROR.info.name);
    EXPECT_EQ("%(message)", sdkpp::LOG_SDKPP_ERROR.defaultValue);
    // Level 8 is out of range and throws debug::Exception, as a null log or a null text does.
    EXPECT_THROW(sdkpp::logFromEngine(&log, static_cast<SvLogLevel>(8), "x"), debug::Exception);
    EXPECT_THROW(sdkpp::logFromEngine(nullptr, SV_LOG_ERROR, "x"), debug::Exception);
    EXPECT_THROW(sdkpp::logFromEngine(&log, SV_LOG_ERROR, nullptr), debug::Exception);
}

TEST(SdkppVersion, TheInterfacesNumbersAndTexts)
{
    const sdkpp::Version version = sdkpp::version();
    EXPECT_EQ(4u, version.major);
    EXPECT_EQ(0u, version.minor);
    EXPECT_EQ(0u, version.revision);
    EXPECT_EQ(std::string(sv_vcsid()), sdkpp::vcsid());
    EXPECT_FALSE(sdkpp::compiler().empty());
    EXPECT_FALSE(sdkpp::compilerVersion().empty());
}

// Every thread that gets a failure of its update gets it whole (an update
// that finds another one running returns at once), while the others fail
// theirs and create requests: run it under ThreadSanitizer
// (-DTAMRIX_TSAN=ON) to see a shared error text being read.
TEST(SdkppEngine, ThreadsUpdateAndMakeRequestsWhileTheDatabaseFails)
{
    base::test::TempDir dir("tamrix-sdkpp");
    engine::MemoryDatabaseClient client;
    // One update on this thread captures the full failure text that every thread's message must
    // equal.
    client.setFailure("database down");
    sdkpp::Engine engine(sdkpp_test::engineConfig(dir, 1), client);
    std::string expected;
    try {
        engine.update();
    } catch (const sdkpp::SdkError& e) {
        expected = e.message();
    }
    ASSERT_NE(std::string::npos, expected.find("database down")) << expected;

    // Each thread writes only its own slot, so no lock is needed; a slot that is not empty at the
    // end holds a message that differed.
    std::vector<std::string> wrong(16);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < wrong.size(); ++i) {
        // 16 threads run 20 rounds each, and each round makes a Request and then updates. Only
        // GenericError is caught inside the thread.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                sdkpp::Request request(engine);
                try {
                    engine.update();
                } catch (const sdkpp::GenericError& e) {
                    if (e.message() != expected)
                        wrong[i] = e.message();
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& text : wrong)
        EXPECT_EQ("", text);
}
