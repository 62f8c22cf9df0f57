// Fuzz target for the SMTP command-line grammar: the input is what a client
// might send, read line by line the way the server engine reads it (the verb
// recognised with peek, the line parsed by its shim, a line that fails
// skipped), with the DSN parameter values of MAIL and RCPT parsed as the
// engine parses them. Parse failures are expected; anything else escaping,
// or a target that breaks the grammar's limits, is a finding.
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libnet/EmailAddress.h"
#include "libsmtp/Dsn.h"
#include "libsmtp/SmtpRequest.h"
#include "libsmtp/Xclient.h"
#include "libsmtp/Xforward.h"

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

bool clean(const std::string& value)
{
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

template <class T>
void requireClean(const Xparameter<T>& attribute, const std::string& (*text)(const T&))
{
    if (attribute.state() == XPARAMETER_AVAILABLE)
        require(clean(text(attribute.value())));
}

const std::string& self(const std::string& s)
{
    return s;
}

void dsnValues(const SmtpParameters& parameters)
{
    for (const auto& p : parameters) {
        try {
            if (p.first == "RET")
                parseDsnReturn(p.second);
            else if (p.first == "ENVID")
                require(parseDsnEnvelopeId(p.second).size() <= 100);
            else if (p.first == "NOTIFY")
                parseDsnNotifications(p.second);
            else if (p.first == "ORCPT")
                parseDsnAddress(p.second);
        } catch (const io::ParseFailed&) {
        }
    }
}

// Parses one request; true when the next line is a SASL response.
bool request(io::InputStream& stream, bool negotiating)
{
    std::string text;
    if (negotiating) {
        bool cancelled = false;
        stream >> smtp_auth_response(text, cancelled);
        require(text.size() <= MAX_SASL_RESPONSE_LENGTH);
        return false;
    }
    net::EmailAddress address;
    SmtpParameters parameters;
    if (peek(stream, "QUIT")) {
        stream >> smtp_quit();
    } else if (peek(stream, "HELO")) {
        stream >> smtp_helo(text);
        require(text.size() <= MAX_HELO_DOMAIN_LENGTH);
    } else if (peek(stream, "EHLO")) {
        stream >> smtp_ehlo(text);
        require(text.size() <= MAX_HELO_DOMAIN_LENGTH);
    } else if (peek(stream, "NOOP")) {
        stream >> smtp_noop(text);
    } else if (peek(stream, "RSET")) {
        stream >> smtp_reset();
    } else if (peek(stream, "STARTTLS")) {
        stream >> smtp_starttls();
    } else if (peek(stream, "AUTH")) {
        SaslMechanism mechanism = SASL_PLAIN;
        stream >> smtp_auth(mechanism, text);
        require(text.size() <= MAX_AUTH_LENGTH);
        return text.empty();
    } else if (peek(stream, "MAIL")) {
        stream >> smtp_mailfrom(address, parameters);
        require(address.localpart().size() + address.domain().size() <= MAX_MAIL_LENGTH);
        // A sender taken can be relayed: the null sender or one with a domain.
        require(address.empty() || !address.domain().empty());
        dsnValues(parameters);
    } else if (peek(stream, "RCPT")) {
        stream >> smtp_recipient(address, parameters);
        require(!address.empty());
        dsnValues(parameters);
    } else if (peek(stream, "DATA")) {
        stream >> smtp_data();
    } else if (peek(stream, "XCLIENT")) {
        Xclient xclient;
        stream >> smtp_xclient(xclient);
        requireClean(xclient.helo, self);
        if (xclient.name.state() == XPARAMETER_AVAILABLE && xclient.name.value().isSet())
            require(clean(xclient.name.value().value()));
    } else if (peek(stream, "XFORWARD")) {
        Xforward xforward;
        stream >> smtp_xforward(xforward);
        requireClean(xforward.name, self);
        requireClean(xforward.proto, self);
        requireClean(xforward.helo, self);
    } else if (peek(stream, "VRFY")) {
        stream >> smtp_verify(text);
    } else if (peek(stream, "EXPN")) {
        stream >> smtp_expand(text);
    } else if (peek(stream, "HELP")) {
        stream >> smtp_help(text);
    } else {
        stream >> skipline(&text);
        require(text.size() <= MAX_REQUEST_CAPTURE);
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    io::MemoryDevice device(data, size);
    io::InputStream stream(device);
    bool negotiating = false;
    while (stream.peek() >= 0) {
        const std::int64_t start = stream.tell();
        try {
            negotiating = request(stream, negotiating);
        } catch (const io::IoException&) {
            // A refused line: go on after its end, as the engine does.
            negotiating = false;
            try {
                stream >> skipline();
            } catch (const io::ParseFailed&) {
                break;
            }
        }
        require(stream.tell() > start);
    }
    return 0;
}
