// The error record of the tagged serialisation: the sequence number of the
// request it answers and the server's text. A plain value, ordered by
// sequence number (unsigned), then by message (bytewise, a proper prefix
// first). Its wire form is written and read by the encoding in proto/.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace serialize {

struct ErrorInfo {
    ErrorInfo() : sequence(0) {}
    ErrorInfo(std::uint32_t sequence, const std::string& message) : sequence(sequence), message(message) {}

    std::uint32_t sequence;
    std::string message;
};

bool operator<(const ErrorInfo& a, const ErrorInfo& b);
bool operator==(const ErrorInfo& a, const ErrorInfo& b);

} // namespace serialize
} // namespace tamrix
