// A mail address pattern into a local part and a domain, both cleared
// first; an empty part matches anything. Forms, tried in this order:
// "*@*" (any address), "*@" and a domain (any local part there), a local
// part of any characters but "@" and line ends (blanks included) followed
// by "@*" (that local part at any domain), and a mail address as
// emailaddress reads it. Committed: none of them is ParseFailed "eMail
// address expected"; a local part or address over 256 characters is
// SizeExceeded.
#pragma once

#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class emailaddress_wildcard : public io::input_shim {
public:
    emailaddress_wildcard(std::string& localpart, std::string& domain) : m_localpart(localpart), m_domain(domain) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_localpart;
    std::string& m_domain;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
