// An address as the requests carry it: a local part and a domain, neither
// validated, so that partial addresses (a domain alone) can be sent. On the
// wire: be32 size (8 + both lengths), then the local part and the domain as
// strings, each read only while fewer bytes than the size header announced
// have been consumed; the local part is limited to 128 bytes and the domain
// to 255 ("Size limit exceeded"). Debug text: local part "@" domain.
#pragma once

#include <string>

namespace tamrix {
namespace svproto {

class MailAddress {
public:
    static constexpr unsigned int MAX_LOCALPART = 128;
    static constexpr unsigned int MAX_DOMAIN = 255;

    MailAddress() = default;
    MailAddress(const std::string& localpart, const std::string& domain)
        : localpart(localpart), domain(domain)
    {
    }

    std::string localpart;
    std::string domain;
};

bool operator==(const MailAddress& a, const MailAddress& b);
bool operator!=(const MailAddress& a, const MailAddress& b);
// Local part, then domain, as byte strings: the order of sets of addresses.
bool operator<(const MailAddress& a, const MailAddress& b);

} // namespace svproto
} // namespace tamrix
