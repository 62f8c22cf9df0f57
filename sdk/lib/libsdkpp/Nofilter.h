// Whether a mail comes from the local network and is therefore not filtered.
// Given the no-filter settings (kept by reference; they outlive this
// object and do not change while it is used), the client's address and the
// mail's header; answers yes or no and cannot fail. With the network check
// alone the client's address decides; otherwise every Received field must
// match the pattern, their number must stay within the limit, and the
// client's own address as a bracketed literal must match the pattern too:
// the first Received field is written by us from the client's HELO text,
// which the client chooses, so it alone cannot make a mail local.
// Read concurrently by the arbiter's workers.
#pragma once

namespace tamrix {
namespace mime {
class Header;
}
namespace net {
class IpAddress;
}
namespace sdkpp {

struct NofilterConfig;

class Nofilter {
public:
    explicit Nofilter(const NofilterConfig& config);

    bool isLocal(const net::IpAddress& client, const mime::Header& header) const;

private:
    const NofilterConfig& m_config;
};

} // namespace sdkpp
} // namespace tamrix
