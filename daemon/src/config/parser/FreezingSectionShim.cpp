/*
 * Reads the keyword lines of the <freezing> section into the fridge store's settings and the
 * arbiter's settings, both held in one Config. Each keyword reads its value through value_line
 * under its display name. Values that feed two settings or need converting are read first and
 * copied or converted only after the read succeeded. Any keyword or subsection not handled here
 * ends in the shared refusals of FlatSection.
 */
#include "config/parser/FreezingSectionShim.h"

#include "config/Config.h"
#include "config/parser/FlatSection.h"
#include "config/parser/MaxFreezingTime.h"
#include "config/parser/TimeHourMinute.h"
#include "libconfig/Boolean.h"
#include "libconfig/QuotedPath.h"
#include "libconfig/ValueLine.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;
namespace shims = io::input_shims;

freezing_section_shim::freezing_section_shim(Config& config) : section_shim("freezing"), m_config(config) {}

freezing_section_shim::~freezing_section_shim() = default;

void freezing_section_shim::parseSubsection(const std::string& name, io::InputStream&) const
{
    // This section has no subsections, so every subsection line throws.
    refuseSubsection(name);
}

void freezing_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    fridge::FridgeConfig& fridge = m_config.fridge;
    arbiter::ArbiterModuleConfig& arbiter = m_config.arbiter;
    if (keyword == "enable") {
        stream >> cfg::value_line(cfg::boolean(m_config.isSet.freezing), "Enable");
    } else if (keyword == "fridgedirectory") {
        stream >> cfg::value_line(cfg::quoted_path(fridge.directory), "FridgeDirectory");
    } else if (keyword == "maxfrozenmails") {
        stream >> cfg::value_line(shims::integer<unsigned int>(fridge.maxFrozenMails), "MaxFrozenMails");
    } else if (keyword == "maxthawtasks") {
        stream >> cfg::value_line(shims::integer<unsigned int>(fridge.maxActive), "MaxThawTasks");
        // The value is copied only after it was read, so a failed line leaves both counts as they
        // were. For example, "MaxThawTasks 4" gives four thaw tasks and four thaw threads.
        arbiter.thawThreads = fridge.maxActive;
    } else if (keyword == "checkinterval") {
        unsigned int seconds = 0;
        // The value is read as a plain count into a local and turned into a Timeout only on
        // success, so a bad value leaves freezeTime unchanged.
        stream >> cfg::value_line(shims::integer<unsigned int>(seconds), "CheckInterval");
        arbiter.freezeTime = base::Timeout(seconds);
    } else if (keyword == "maxfreezingtime") {
        // Both the day and the night limit are passed, and the night one may be absent from the
        // line.
        stream >> cfg::value_line(max_freezing_time(arbiter.maxFreezeTime, arbiter.maxFreezeTimeNight),
                                  "MaxFreezingTime");
    } else if (keyword == "daytime") {
        const time_hour_minute start(arbiter.daytimeStart);
        const time_hour_minute end(arbiter.daytimeEnd);
        // The start time is read first, then blanks, then the end time. For example, "Daytime 7:30
        // 19:00" gives daytimeStart 7:30 and daytimeEnd 19:00.
        const shims::sequential startThenBlanks(start, cfg::ws);
        stream >> cfg::value_line(shims::sequential(startThenBlanks, end), "Daytime");
    } else if (keyword == "invalidrecipientlimit") {
        stream >> cfg::value_line(shims::integer<unsigned int>(arbiter.invalidRecipientLimit),
                                  "InvalidRecipientLimit");
    } else {
        // name() is the lower-case section name that refuseCommand compares with a closing tag. A
        // line such as "</freezing> x" therefore fails under "<Freezing>" rather than as a bad
        // directive.
        refuseCommand(keyword, name(), "<Freezing>", stream);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
