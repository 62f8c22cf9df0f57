// What the wrapper's tests share: a sink that keeps each line with its
// level, a log over the wrapper's catalogue, and a configuration from which
// an engine can be made (a working directory and one server at the port).
#pragma once

#include "libbase/tests/TempDir.h"
#include "liblog/Log.h"
#include "liblog/Sections.h"
#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"
#include "libnet/HostPort.h"
#include "libsdk/SdkLogging.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/SdkppLogging.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace sdkpp_test {

class LevelSink : public log::Sink {
public:
    LevelSink() : log::Sink(log::SinkConfig(log::Range(log::levels::DEBUG, log::levels::EMERGENCY))) {}

    void check() override {}
    void write(log::levels::Level level, const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lines.emplace_back(level, text);
    }
    std::vector<std::pair<log::levels::Level, std::string>> lines()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<log::levels::Level, std::string>> m_lines;
};

inline log::Log makeSdkppLog(log::Sink& sink)
{
    log::MessageCatalogue messages;
    for (const log::MessageName* m :
         {&sdkpp::LOG_SDKPP_DEBUG, &sdkpp::LOG_SDKPP_INFO, &sdkpp::LOG_SDKPP_NOTICE, &sdkpp::LOG_SDKPP_WARNING,
          &sdkpp::LOG_SDKPP_ERROR, &sdkpp::LOG_SDKPP_CRITICAL, &sdkpp::LOG_SDKPP_ALERT, &sdkpp::LOG_SDKPP_EMERGENCY})
        messages.set(*m);
    log::SectionCatalogue sections;
    sections.set(log::sections::LOG_SECTION_GENERAL);
    return log::Log(sink, messages, sections);
}

inline sdkpp::Config engineConfig(const base::test::TempDir& dir, std::uint16_t port)
{
    sdkpp::Config config("Test Host");
    config.setWorkDirectory(io::Path(dir.path()));
    config.addSvdb(net::HostPort("127.0.0.1", port), 10);
    return config;
}

} // namespace sdkpp_test
} // namespace tamrix
