// A server of a server list given as HOST[:PORT[@PRIORITY]]. Port and
// priority start as the default value's. Without ":" the whole text is the
// host (an "@" in it included); after the ":" the first "@" starts the
// priority. Both numbers are decimal from 0 to 65535. Takes one entry.
// Failures: "Missing parameter"; "Invalid argument" for a bad port or
// priority and for an empty host. Brackets have no meaning here.
#pragma once

#include "libutil/HostPortPriority.h"
#include "libutil/Option.h"

namespace tamrix {
namespace util {

class HostPortPriorityOption : public Option<HostPortPriority> {
public:
    explicit HostPortPriorityOption(const OptionHelp& help);
    HostPortPriorityOption(const OptionHelp& help, const HostPortPriority& defaultValue);
    ~HostPortPriorityOption() override;

    unsigned int parse(const char* const* args, unsigned int count) override;
};

} // namespace util
} // namespace tamrix
