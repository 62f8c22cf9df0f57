/*
 * Builds statistics keys and orders them by service first, then by type, each compared with its
 * own operator<.
 */
#include "mgmt/MailTypeKey.h"

#include <tuple>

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
    // std::tie compares field by field, so the type decides only between keys for the same
    // service.
    return std::tie(a.service, a.type) < std::tie(b.service, b.type);
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
