// Fuzz target for reading SMTP replies: the input is what a server might
// send, read reply by reply as the SMTP client reads it. Every reply read
// must keep the reading bounds, render without failure (its text is kept
// literally) and read back unchanged from its written form. Parse failures
// and out-of-range codes are expected; anything else escaping is a finding.
#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libsmtp/SmtpRequest.h"
#include "libsmtp/SmtpResponse.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkReply(const SmtpResponse& reply)
{
    require(reply.code() >= 100 && reply.code() <= 599);
    require(reply.literal());
    require(reply.lines().size() <= SmtpResponse::MAX_LINES);
    for (const std::string& line : reply.lines())
        require(line.size() <= SmtpResponse::MAX_LINE_LENGTH);
    reply.message();
    if (reply.lines().empty())
        return;

    std::string wire;
    {
        io::StringDevice device(wire, io::OPEN_WRITE);
        io::OutputStream out(device);
        out << reply;
    }
    io::MemoryDevice device(wire);
    io::InputStream in(device);
    SmtpResponse back;
    in >> back;
    require(back.code() == reply.code());
    require(back.lines() == reply.lines());
    require(in.peek() < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    io::MemoryDevice device(data, size);
    io::InputStream stream(device);
    while (stream.peek() >= 0) {
        const std::int64_t start = stream.tell();
        SmtpResponse reply;
        try {
            stream >> reply;
            checkReply(reply);
        } catch (const io::IoException&) {
            try {
                stream >> skipline();
            } catch (const io::ParseFailed&) {
                break;
            }
        } catch (const debug::Exception& e) {
            // A complete reply whose code lies outside 100..599.
            require(e.message() == "Invalid smtp response code");
        }
        require(stream.tell() > start);
    }
    return 0;
}
