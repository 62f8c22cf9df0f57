// The outcome of one outgoing SMTP transaction: the server it ran on, the
// message bytes sent, when it completed, the recipients accepted and those
// refused with their replies, the failed step's name and the final reply.
// A plain copyable value; the transaction fills it.
#pragma once

#include "libbase/Timestamp.h"
#include "libnet/EmailAddress.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/SmtpResponse.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace tamrix {
namespace smtp {

struct SmtpDeliveryReport {
    SmtpDeliveryReport() : size(0), time(0.0) {}

    net::SocketAddress server;
    std::int64_t size;
    // 0 unless every step succeeded.
    base::Timestamp time;
    std::set<net::EmailAddress> accepted;
    std::map<net::EmailAddress, SmtpResponse> rejected;
    // The step whose refusal ended the transaction; empty on success.
    std::string command;
    SmtpResponse response;
};

} // namespace smtp
} // namespace tamrix
