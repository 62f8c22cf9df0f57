// Helpers of the engine tests: a log sink that keeps its lines, the engine's
// log, the cache-file helper written in Python, update answers built from
// rule and variable records, and the stored sizes of the updater's stores.
#pragma once

#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libbase/tests/support/PythonPeer.h"
#include "libengine/Logging.h"
#include "libengine/Updater.h"
#include "liblog/Catalogue.h"
#include "liblog/Log.h"
#include "liblog/Sections.h"
#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"
#include "libqrl/tests/QrlTestSupport.h"
#include "libsvproto/UpdateResponse.h"

#include <algorithm>
#include <dirent.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tamrix {
namespace engine_test {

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

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

inline log::Log engineLog(log::Sink& sink)
{
    log::MessageCatalogue messages;
    messages.set(engine::LOG_UPDATE_FAILED);
    messages.set(engine::LOG_GTUBE_FAILED);
    messages.set(engine::LOG_NESTED_STRUCTURE_IGNORED);
    messages.set(engine::LOG_LINK_PATTERN_REFUSED);
    log::SectionCatalogue sections;
    sections.set(log::sections::LOG_SECTION_GENERAL);
    return log::Log(sink, messages, sections);
}

// An answer that brings every store to a revision: QRL rules 1 and 2, the
// update interval and one unknown variable, no link patterns.
inline svproto::UpdateResponse fullAnswer(std::uint32_t qrl, std::uint32_t variables, std::uint32_t links,
                                          int interval = 300)
{
    svproto::UpdateResponse answer;
    answer.qrlRevision = qrl;
    answer.variableRevision = variables;
    answer.linkRevision = links;
    answer.rules.push_back(qrl_test::linkCountRule(1, 5));
    answer.rules.push_back(qrl_test::linkCountRule(2, 9));
    answer.integerVariables["DYNAMIC_UPDATE_INTERVAL"] = static_cast<std::uint32_t>(interval);
    answer.integerVariables["SOMETHING_NEW"] = 1;
    return answer;
}

// The length of the cache file's plain content for the updater's stores.
inline std::size_t contentSize(const engine::Updater& updater)
{
    return 8 + qrl_test::stored(updater.rules()).size() + qrl_test::stored(updater.variables()).size() +
           qrl_test::stored(updater.patterns()).size();
}

inline std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// Runs cache_file.py; its exit status and output.
inline test::CommandResult cacheFileTool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {test::PythonPeer::PYTHON,
                                     test::PythonPeer::besideSource(__FILE__, "cache_file.py")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::runCommand(argv);
}

inline off_t fileSize(const std::string& path)
{
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 ? s.st_size : -1;
}

inline unsigned int fileMode(const std::string& path)
{
    struct stat s;
    return ::stat(path.c_str(), &s) == 0 ? (s.st_mode & 07777) : 0;
}

// The names in a directory that begin with the prefix, sorted.
inline std::vector<std::string> filesNamed(const std::string& directory, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            if (std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0 && entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace engine_test
} // namespace tamrix
