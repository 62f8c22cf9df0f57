#include "mgmt/SmtpErrorKey.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace mgmt {

SmtpErrorKey::SmtpErrorKey() : service(), text(), reason(REASON_ACCESS_LIST) {}

SmtpErrorKey::SmtpErrorKey(const net::SocketAddress& service, const std::string& text,
                           SmtpErrorReason reason)
    : service(service), text(text), reason(reason)
{
}

bool operator<(const SmtpErrorKey& a, const SmtpErrorKey& b)
{
    if (a.service < b.service)
        return true;
    if (b.service < a.service)
        return false;
    // std::string compares its bytes as unsigned values, a prefix first.
    const int order = a.text.compare(b.text);
    if (order != 0)
        return order < 0;
    return static_cast<int32_t>(a.reason) < static_cast<int32_t>(b.reason);
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
