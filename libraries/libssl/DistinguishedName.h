// The seven attributes kept of a certificate's subject or issuer name, each
// the UTF-8 text of the first entry of its type, empty when the name has
// none. Every other attribute type and every further entry of a type are
// dropped.
#pragma once

#include <string>

namespace tamrix {
namespace ssl {

struct DistinguishedName {
    std::string emailAddress;
    std::string commonName;
    std::string organizationName;
    std::string organizationalUnitName;
    std::string localityName;
    std::string stateOrProvinceName;
    std::string countryName;
};

} // namespace ssl
} // namespace tamrix
