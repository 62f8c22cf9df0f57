// What became of one recipient of a mail: the relay that answered, the
// command or pseudo-command ("<send>", "<delete>", ...) whose answer
// decided, the class and code of that answer and its text. A plain record;
// a new entry has not been written by any job (empty command, class OK,
// code 0).
#pragma once

#include "arbiter/SmtpResponseType.h"
#include "libnet/SocketAddress.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace arbiter {

struct JobReportEntry {
    JobReportEntry();

    net::SocketAddress relay;
    std::string command;
    SmtpResponseType responseType;
    std::uint32_t responseCode;
    std::string responseText;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
