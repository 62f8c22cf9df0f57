/*
 * Extends the spam engine's option group with the worker-thread count and the hidden id prefix,
 * applying the base group's options to the scan configuration first.
 */
#include "config/ScanEngineOptions.h"

#include "config/Config.h"

#include <cstdint>
#include <limits>
#include <string>

namespace tamrix {
namespace sorvane {
namespace config {

ScanEngineOptions::ScanEngineOptions(util::Getopt& getopt)
    : SpamEngineOptions(getopt),
      // A negative count would wrap to billions of threads.
      m_threads(util::OptionHelp("number of worker threads", "NUM"), 0, std::numeric_limits<std::int32_t>::max(), 0),
      m_idPrefix(util::OptionHelp("sorvane id prefix", "PREFIX"), std::string())
{
    util::Getopt::Section& section = getGetoptSection(getopt);
    section.add(m_threads, "threads", 't');
    section.addHidden(m_idPrefix, "id-prefix");
}

void ScanEngineOptions::evaluate(Config& config) const
{
    SpamEngineOptions::evaluate(config.sdk);
    if (m_threads.isSet())
        config.arbiter.arbiterThreads = static_cast<std::uint32_t>(m_threads.value());
    if (m_idPrefix.isSet())
        config.sdk.setIdPrefix(m_idPrefix.value());
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
