// The "Scan engine options" group of the command line: -e/--svdb
// HOST:PORT[@PRIORITY] (repeatable), --socks HOST:PORT, --socks-user USER
// and --socks-pass PASS. Given the parser to register on; evaluate() puts
// the options given into a scan configuration: the servers given replace
// all others, a password counts only with a user name. What the
// configuration refuses (a SOCKS port of 0, a server without port) is its
// InvalidArgumentError.
#pragma once

#include "libutil/Getopt.h"
#include "libutil/HostPortOption.h"
#include "libutil/HostPortPriority.h"
#include "libutil/HostPortPriorityOption.h"
#include "libutil/ListOption.h"
#include "libutil/StringOption.h"

namespace tamrix {
namespace sdkpp {

class Config;

class SpamEngineOptions {
public:
    explicit SpamEngineOptions(util::Getopt& getopt);
    SpamEngineOptions(const SpamEngineOptions&) = delete;
    SpamEngineOptions& operator=(const SpamEngineOptions&) = delete;

    void evaluate(Config& config) const;

    // The group's section, where a caller may add options of its own.
    static util::Getopt::Section& getGetoptSection(util::Getopt& getopt);

private:
    util::ListOption<util::HostPortPriorityOption, util::HostPortPriority> m_servers;
    util::HostPortOption m_socks;
    util::StringOption m_socksUser;
    util::StringOption m_socksPassword;
};

} // namespace sdkpp
} // namespace tamrix
