// What the fridge tests share: a sink that keeps the log lines, a log over
// the fridge's catalogue, envelopes and mails made from an id, and the test
// binary run again as a helper process (a disabled test that only a child
// started with its filter runs).
#pragma once

#include "libbase/SharedPtr.h"
#include "libfridge/Logging.h"
#include "libio/SeekableDevice.h"
#include "libio/StringDevice.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "liblog/Sections.h"
#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"
#include "libsmtp/SmtpEnvelope.h"

#include <dirent.h>
#include <mutex>
#include <set>
#include <unistd.h>
#include <string>
#include <vector>

namespace tamrix {
namespace fridge_test {

class RecordingSink : public log::Sink {
public:
    RecordingSink() : log::Sink(log::SinkConfig(log::Range(log::levels::DEBUG, log::levels::EMERGENCY))) {}

    void check() override {}
    void write(log::levels::Level, const std::string& text) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lines.push_back(text);
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }
    bool contains(const std::string& text)
    {
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

inline log::Log makeFridgeLog(log::Sink& sink)
{
    using namespace fridge::logging;
    log::MessageCatalogue messages;
    for (const log::MessageName* m : {&ERROR_FRIDGE_REPROCESS_FAILED, &WARNING_FRIDGE_REMOVE_FAILED,
                                      &DEBUG_FRIDGE_MAX_FROZEN_MAILS, &DEBUG_FRIDGE_REPROTASK_FAILED,
                                      &ERROR_FRIDGE_READ_FAILED})
        messages.set(*m);
    log::SectionCatalogue sections;
    sections.set(log::sections::LOG_SECTION_GENERAL);
    sections.set(LOG_SECTION_FRIDGE);
    return log::Log(sink, messages, sections);
}

// The names in a directory, without "." and "..".
inline std::set<std::string> storeFiles(const std::string& directory)
{
    std::set<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    ::closedir(dir);
    return names;
}

// The path of this test binary, to run it again as a helper.
inline std::string testBinary()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

inline smtp::SmtpEnvelope makeEnvelope(const std::string& id)
{
    smtp::SmtpEnvelope e;
    e.connectionId = "conn-" + id;
    e.messageNumber = 1;
    e.messageSize = 100;
    e.received = base::Timestamp(1700000000.0);
    e.peer = net::SocketAddress("192.0.2.1:4000");
    e.helo = "client.example.org";
    e.mailfrom = net::EmailAddress("from-" + id + "@example.org");
    e.recipients.insert(net::EmailAddress("rcpt-" + id + "@example.net"));
    return e;
}

inline std::string makeMessageText(const std::string& id)
{
    return "Subject: " + id + "\r\n\r\nbody of " + id + "\r\n";
}

inline base::SharedPtr<io::SeekableDevice> makeMail(const std::string& id)
{
    return base::make_shared<io::StringDevice>(base::make_shared<std::string>(makeMessageText(id)),
                                               io::OpenMode(io::OPEN_READ));
}

} // namespace fridge_test
} // namespace tamrix
