// The grammar of the name-service switch file as the resolver reads it:
// only "hosts:" lines count, whose words dns and files (any letter case)
// give the order letters b and f; status actions in brackets are read and
// ignored. A line with any other character in a word is skipped whole, like
// every other line. Failures: MatchFailed "EOF" for a carriage return
// inside a line.
#pragma once

#include "libdns/posix/ResolvConf.h"
#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace dns {

class nsswitch_conf_shim : public io::input_shim {
public:
    explicit nsswitch_conf_shim(ResolvConf& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    ResolvConf& m_target;
};

class nsswitch_conf_hosts_shim : public io::input_shim {
public:
    explicit nsswitch_conf_hosts_shim(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

} // namespace dns
} // namespace tamrix
