// Everything a Log is built from: the sink configuration and the message and
// section catalogues. The catalogues start empty; their owner registers the
// entries it knows, and configuration overrides templates and ranges by
// name. Copies clone the catalogue values.
#pragma once

#include "libbase/NamedVariableContainer.h"
#include "liblog/Config.h"
#include "liblog/MessageInfo.h"
#include "liblog/Range.h"
#include "liblog/SectionInfo.h"

#include <string>

namespace tamrix {
namespace log {

using MessageCatalogue = base::NamedVariableContainer<std::string, MessageInfo>;
using SectionCatalogue = base::NamedVariableContainer<Range, SectionInfo>;

struct LogConfig {
    LogConfig() = default;
    explicit LogConfig(const SyslogConfig& syslog) : config(syslog) {}
    explicit LogConfig(const ErrorConfig& error) : config(error) {}
    explicit LogConfig(const FileConfig& file) : config(file) {}

    Config config;
    MessageCatalogue messages;
    SectionCatalogue sections;
};

} // namespace log
} // namespace tamrix
