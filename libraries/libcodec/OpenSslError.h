// Turns the calling thread's OpenSSL error queue into text for exception
// messages. Both functions empty the queue, so a later failure never
// reports an old error.
#pragma once

#include <string>

namespace tamrix {
namespace codec {

// The reason text of the latest error; empty when the queue holds none.
std::string openSslReason();

// The whole queue as OpenSSL prints it, one error a line.
std::string openSslErrorQueue();

} // namespace codec
} // namespace tamrix
