// Value grammars of the spam-engine and user-settings sections, each
// committed as a whole (a mismatch once started is hard):
//   handleas:     two mail types separated by blanks (both reset first);
//   socksproxy:   host[:port] [blanks "user" blanks "<name>"]
//                 [blanks "password" blanks "<secret>"] (targets reset
//                 first; once "user" or "password" is read, the quoted
//                 value is required); socksproxy_ipv4 takes IPv4 hosts only;
//   source_scope: a network that does not contain 0.0.0.0, else
//                 ParseFailed "Non-match-all mask/address"; source_scope_ipv4
//                 takes IPv4 only.
#pragma once

#include "libbase/MailType.h"
#include "libconfig/IpAddress.h"
#include "libio/InputShim.h"
#include "libnet/Netmask.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class handleas : public io::input_shim {
public:
    handleas(base::MailType& first, base::MailType& second) : m_first(first), m_second(second) {}
    void parse(io::InputStream& stream) const override;

private:
    base::MailType& m_first;
    base::MailType& m_second;
};

class socksproxy : public io::input_shim {
public:
    socksproxy(std::string& host, unsigned short& port, std::string& user, std::string& password)
        : m_host(host), m_port(port), m_user(user), m_password(password), m_versions(BOTH_IP_VERSIONS) {}
    void parse(io::InputStream& stream) const override;

protected:
    socksproxy(std::string& host, unsigned short& port, std::string& user, std::string& password,
               const IpVersions& versions)
        : m_host(host), m_port(port), m_user(user), m_password(password), m_versions(versions) {}

private:
    std::string& m_host;
    unsigned short& m_port;
    std::string& m_user;
    std::string& m_password;
    IpVersions m_versions;
};

class socksproxy_ipv4 : public socksproxy {
public:
    socksproxy_ipv4(std::string& host, unsigned short& port, std::string& user, std::string& password)
        : socksproxy(host, port, user, password, IpVersions(net::IPV4)) {}
};

class source_scope : public io::input_shim {
public:
    explicit source_scope(net::Netmask& target) : m_target(target), m_versions(BOTH_IP_VERSIONS) {}
    void parse(io::InputStream& stream) const override;

protected:
    source_scope(net::Netmask& target, const IpVersions& versions) : m_target(target), m_versions(versions) {}

private:
    net::Netmask& m_target;
    IpVersions m_versions;
};

class source_scope_ipv4 : public source_scope {
public:
    explicit source_scope_ipv4(net::Netmask& target) : source_scope(target, IpVersions(net::IPV4)) {}
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
