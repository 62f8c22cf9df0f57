// The "SMTP relay options" group of the command line: -o/--smtp-out
// HOST:PORT[@PRIORITY] (repeatable). Given the parser to register on;
// evaluate(), when a relay is given, replaces every relay pool of the file
// by one "DEFAULT" pool with default settings holding the relays given, by
// priority and in command-line order; a relay without a port gets 10025.
#pragma once

#include "libutil/HostPortPriority.h"
#include "libutil/HostPortPriorityOption.h"
#include "libutil/ListOption.h"

namespace tamrix {
namespace util {
class Getopt;
}
namespace sorvane {
namespace config {

class Config;

class SmtpClientOptions {
public:
    explicit SmtpClientOptions(util::Getopt& getopt);
    SmtpClientOptions(const SmtpClientOptions&) = delete;
    SmtpClientOptions& operator=(const SmtpClientOptions&) = delete;

    void evaluate(Config& config) const;

private:
    util::ListOption<util::HostPortPriorityOption, util::HostPortPriority> m_relays;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
