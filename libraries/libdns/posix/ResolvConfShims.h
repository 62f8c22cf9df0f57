// The grammar of the resolver configuration file, line by line: the
// keywords nameserver, domain, search, lookup, sortlist and options (any
// letter case, at the start of the line), each applied only when its whole
// line parses; every other line is skipped. resolv_conf_options also reads
// the value of RES_OPTIONS. Failures: MatchFailed inside a line (the line is
// then skipped); for the whole file SizeExceeded (a domain name over 255
// characters) and MatchFailed "EOF" (a carriage return inside a line).
#pragma once

#include "libdns/posix/ResolvConf.h"
#include "libio/InputShim.h"

#include <string>
#include <vector>

namespace tamrix {
namespace dns {

class resolv_conf_shim : public io::input_shim {
public:
    explicit resolv_conf_shim(ResolvConf& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    ResolvConf& m_target;
};

// Appends the address.
class resolv_conf_nameserver : public io::input_shim {
public:
    explicit resolv_conf_nameserver(std::vector<net::IpAddress>& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::vector<net::IpAddress>& m_target;
};

// The search list becomes the one name.
class resolv_conf_domain : public io::input_shim {
public:
    explicit resolv_conf_domain(std::vector<std::string>& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::vector<std::string>& m_target;
};

// The search list becomes the names read, possibly none.
class resolv_conf_search : public io::input_shim {
public:
    explicit resolv_conf_search(std::vector<std::string>& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::vector<std::string>& m_target;
};

// The words bind and file give the order letters b and f.
class resolv_conf_lookup : public io::input_shim {
public:
    explicit resolv_conf_lookup(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

class resolv_conf_sortlist : public io::input_shim {
public:
    explicit resolv_conf_sortlist(std::vector<net::Netmask>& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::vector<net::Netmask>& m_target;
};

// Each option word changes its own field: debug, rotate, no-check-names,
// inet6, ndots:N, attempts:N, timeout:N; others are ignored.
class resolv_conf_options : public io::input_shim {
public:
    explicit resolv_conf_options(ResolvConf::Options& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    ResolvConf::Options& m_target;
};

} // namespace dns
} // namespace tamrix
