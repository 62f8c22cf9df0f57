// A mail address: an RFC 2821 mailbox (local part "@" domain, quoted local
// parts and address literals included), or the bare local part
// "postmaster" in any case. Local part and domain take at most 256
// characters together. The target is set only when the address was read.
// Not committed: a mismatch is MatchFailed naming the expected item, an
// address past the limit SizeExceeded.
#pragma once

#include "libio/InputShim.h"
#include "libnet/EmailAddress.h"

#include <cstddef>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class emailaddress : public io::input_shim {
public:
    static constexpr std::size_t MAX_ADDRESS_LENGTH = 256;

    explicit emailaddress(net::EmailAddress& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    net::EmailAddress& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
