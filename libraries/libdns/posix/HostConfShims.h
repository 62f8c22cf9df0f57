// The grammar of the host configuration file as the resolver reads it:
// only "order" lines count (any letter case), a comma-separated list whose
// words bind and hosts give the order letters b and f. Every other line is
// skipped. Failures: MatchFailed "EOF" for a carriage return inside a line.
#pragma once

#include "libdns/posix/ResolvConf.h"
#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace dns {

class host_conf_shim : public io::input_shim {
public:
    explicit host_conf_shim(ResolvConf& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    ResolvConf& m_target;
};

class host_conf_order_shim : public io::input_shim {
public:
    explicit host_conf_order_shim(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

} // namespace dns
} // namespace tamrix
