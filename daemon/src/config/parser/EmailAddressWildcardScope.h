// Two mail address patterns separated by white space, each read as
// emailaddress_wildcard reads one, into two pairs of local part and
// domain; all four targets are cleared first. Committed: the failures of
// emailaddress_wildcard and a hard "whitespace expected".
#pragma once

#include "libio/InputShim.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class emailaddress_wildcard_scope : public io::input_shim {
public:
    emailaddress_wildcard_scope(std::string& localpart1, std::string& domain1, std::string& localpart2,
                                std::string& domain2)
        : m_localpart1(localpart1), m_domain1(domain1), m_localpart2(localpart2), m_domain2(domain2)
    {
    }
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_localpart1;
    std::string& m_domain1;
    std::string& m_localpart2;
    std::string& m_domain2;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
