#include "mgmt/MailTypeKey.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace mgmt {

MailTypeKey::MailTypeKey()
    : service(), type(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL)
{
}

MailTypeKey::MailTypeKey(const net::SocketAddress& service, const base::MailType& type)
    : service(service), type(type)
{
}

bool operator<(const MailTypeKey& a, const MailTypeKey& b)
{
    if (a.service < b.service)
        return true;
    if (b.service < a.service)
        return false;
    if (a.type.major != b.type.major)
        return static_cast<int32_t>(a.type.major) < static_cast<int32_t>(b.type.major);
    return static_cast<int32_t>(a.type.minor) < static_cast<int32_t>(b.type.minor);
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
