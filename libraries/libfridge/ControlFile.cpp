/*
 * Writes and reads the control file of a frozen mail. out::fridge_control::print walks the
 * envelope in a fixed order and turns each member into one "key value" line through small
 * formatters. in::fridge_control::parse reads such lines back, key by key and in any order, into
 * the envelope and the wake time. The XCLIENT and XFORWARD parameters share one shape: a code,
 * then the value after code 0, another code when unavailable, and no line when absent. Both times
 * travel as whole seconds, so fractions do not survive a round trip.
 */
#include "libfridge/ControlFile.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libsmtp/SmtpEnvelope.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace tamrix {
namespace fridge {

namespace {

// Whole seconds; a time before 1970 (or not a number) is written as 0, one
// past the 64-bit range as its largest value.
unsigned long controlWholeSeconds(const base::Timestamp& time)
{
    const double seconds = time.seconds();
    if (!(seconds > 0.0))
        return 0;
    if (seconds >= 18446744073709551616.0)
        return std::numeric_limits<unsigned long>::max();
    // Floor drops the fraction before the cast: 1234.9 is written as 1234 and reads back as
    // 1234.0.
    return static_cast<unsigned long>(std::floor(seconds));
}

void printControlField(io::OutputStream& stream, const char* key, const std::string& value)
{
    // The key must hold only letters and '-', because parse ends the key at the first other
    // character. The single blank is what skipBlanks later steps over.
    stream << key << ' ' << value << '\n';
}

// "<key> 0 <value>" when set, "<key> <unavailable code>" when unavailable,
// nothing when absent.
template <class T, class Format>
void printControlParameter(io::OutputStream& stream, const char* key, const smtp::Xparameter<T>& parameter,
                           char unavailableCode, Format format)
{
    // The switch has no default, so a state outside the three prints nothing.
    switch (parameter.state()) {
    case smtp::XPARAMETER_NONE:
        return;
    case smtp::XPARAMETER_UNAVAILABLE:
        stream << key << ' ' << unavailableCode << '\n';
        return;
    case smtp::XPARAMETER_AVAILABLE:
        // format turns the value into text. For example, port 25 through controlPort prints
        // "xclientPort 0 25".
        stream << key << " 0 " << format(parameter.value()) << '\n';
        return;
    }
}

// The address's text form, but for a local part without a domain (other
// than Postmaster), whose text form has no "@" and would not read back.
std::string controlEmail(const net::EmailAddress& address)
{
    // For example, a local part "abuse" with no domain is written as "abuse@".
    if (address.domain().empty() && !address.isPostmaster())
        return address.localpart() + "@";
    return address.toString();
}

std::string controlText(const std::string& text)
{
    // Returns the text unchanged, so text parameters can pass through the same
    // printControlParameter template as typed ones.
    return text;
}

std::string controlAddress(const net::IpAddress& address)
{
    return address.toString();
}

std::string controlPort(unsigned short port)
{
    return std::to_string(port);
}

std::string controlSource(smtp::XforwardSource source)
{
    // The source is written as its enumerator number. readControlSource accepts only 0 and 1.
    return std::to_string(static_cast<int>(source));
}

} // namespace

namespace out {

void fridge_control::print(io::OutputStream& stream) const
{
    // The order below is fixed for writing only. parse matches each key wherever it appears.
    const smtp::SmtpEnvelope& e = m_envelope;
    // An empty connection id writes no line, so on reading it keeps whatever the fresh envelope
    // holds.
    if (!e.connectionId.empty())
        printControlField(stream, CTRL_FIELD_CONNECTION_ID, e.connectionId);
    printControlField(stream, CTRL_FIELD_MESSAGE_NUMBER, std::to_string(e.messageNumber));
    printControlField(stream, CTRL_FIELD_MESSAGE_SIZE, std::to_string(e.messageSize));
    printControlField(stream, CTRL_FIELD_RECEIVED, std::to_string(controlWholeSeconds(e.received)));
    // The peer is always written and is read back through net::SocketAddress's text constructor.
    printControlField(stream, CTRL_FIELD_SENDER, e.peer.toString());
    if (!e.helo.empty())
        printControlField(stream, CTRL_FIELD_HELO, e.helo);
    if (!e.mailfrom.empty())
        printControlField(stream, CTRL_FIELD_FROM, controlEmail(e.mailfrom));
    // Empty recipients are skipped. Each other recipient gives one "rcpt-to" line, and parse adds
    // one recipient per line.
    for (const net::EmailAddress& recipient : e.recipients) {
        if (!recipient.empty())
            printControlField(stream, CTRL_FIELD_RECIPIENT, controlEmail(recipient));
    }
    printControlField(stream, CTRL_FIELD_INVALID_RECIPIENTS, std::to_string(e.invalidRecipients));

    // NAME is the one parameter with three codes: a name, the temporary
    // mark, unavailable.
    switch (e.xclient.name.state()) {
    case smtp::XPARAMETER_NONE:
        break;
    case smtp::XPARAMETER_UNAVAILABLE:
        // Code 2 marks an unavailable name, matching the '2' used by the other XCLIENT parameters.
        printControlField(stream, CTRL_FIELD_XCLIENT_HOSTNAME, "2");
        break;
    case smtp::XPARAMETER_AVAILABLE:
        // A set name gives "xclientName 0 host1". An unset one gives code 1, which parse turns
        // back into an XclientHostName holding nothing.
        if (e.xclient.name.value().isSet())
            printControlField(stream, CTRL_FIELD_XCLIENT_HOSTNAME, "0 " + e.xclient.name.value().value());
        else
            printControlField(stream, CTRL_FIELD_XCLIENT_HOSTNAME, "1");
        break;
    }
    // XCLIENT parameters mark unavailable with '2' and XFORWARD ones with '1'. parse treats any
    // non-zero code as unavailable, so both read back.
    printControlParameter(stream, CTRL_FIELD_XCLIENT_ADDRESS, e.xclient.addr, '2', controlAddress);
    printControlParameter(stream, CTRL_FIELD_XCLIENT_PORT, e.xclient.port, '2', controlPort);
    // PROTO is written as a bare enumerator number with no leading code, so parse reads it with
    // readControlEnum directly.
    if (e.xclient.proto.state() != smtp::XPARAMETER_NONE)
        printControlField(stream, CTRL_FIELD_XCLIENT_PROTOCOL,
                          std::to_string(static_cast<int>(e.xclient.proto.value())));
    printControlParameter(stream, CTRL_FIELD_XCLIENT_HELO, e.xclient.helo, '2', controlText);

    printControlParameter(stream, CTRL_FIELD_XFORWARD_HOSTNAME, e.xforward.name, '1', controlText);
    printControlParameter(stream, CTRL_FIELD_XFORWARD_ADDRESS, e.xforward.addr, '1', controlAddress);
    printControlParameter(stream, CTRL_FIELD_XFORWARD_PORT, e.xforward.port, '1', controlPort);
    printControlParameter(stream, CTRL_FIELD_XFORWARD_PROTOCOL, e.xforward.proto, '1', controlText);
    printControlParameter(stream, CTRL_FIELD_XFORWARD_HELO, e.xforward.helo, '1', controlText);
    printControlParameter(stream, CTRL_FIELD_XFORWARD_SOURCE, e.xforward.source, '1', controlSource);

    // The wake time comes last here, but parse takes it from any position.
    printControlField(stream, CTRL_FIELD_WAKETIME, std::to_string(controlWholeSeconds(m_wakeTime)));
}

} // namespace out

namespace {

// Reads an integer from the current position without skipping anything first. Callers step over
// the blanks before it with skipBlanks or skip_ws.
template <class T>
T readControlNumber(io::InputStream& stream)
{
    T value = 0;
    io::input_shims::integer<T>(value).parse(stream);
    return value;
}

std::string readControlLine(io::InputStream& stream)
{
    std::string text;
    // The line is read with no length bound.
    io::input_shims::line(text, io::UNBOUNDED).parse(stream);
    return text;
}

// Skips blanks and tabs but never a line end, so an empty value stays empty
// instead of taking the next line as its value.
void skipBlanks(io::InputStream& stream)
{
    while (stream.peek() == ' ' || stream.peek() == '\t')
        stream.get();
}

// The text after a parameter's code "0": blanks and tabs skipped, then the
// rest of the line.
std::string readControlValue(io::InputStream& stream)
{
    skipBlanks(stream);
    // At the end of the stream the value is empty, rather than an attempt to read a line that is
    // not there.
    if (stream.peek() < 0)
        return std::string();
    return readControlLine(stream);
}

// Reads a parameter's code and, for code 0, its value with read; any other
// code makes the parameter unavailable.
template <class T, class Read>
void readControlParameter(io::InputStream& stream, smtp::Xparameter<T>& parameter, Read read)
{
    // "xforwardHelo 0 host" reads code 0 and then "host" through read, giving a set parameter.
    // "xforwardHelo 1" makes it unavailable.
    if (readControlNumber<int>(stream) == 0)
        parameter.set(read(stream));
    else
        parameter.setUnavailable();
}

net::IpAddress readControlAddress(io::InputStream& stream)
{
    return net::IpAddress(readControlValue(stream));
}

unsigned short readControlPort(io::InputStream& stream)
{
    // The port follows its code after a blank, and readControlNumber does not skip it itself.
    io::input_shims::skip_ws.parse(stream);
    return readControlNumber<unsigned short>(stream);
}

// The enumerations have two values; a number outside them has no value to
// stand for and fails the read.
int readControlEnum(io::InputStream& stream)
{
    // For example, "xclientProto 2" throws ParseFailed and fails the whole read.
    const int value = readControlNumber<int>(stream);
    if (value != 0 && value != 1)
        throw io::ParseFailed("Number out of range", __FILE__, __LINE__);
    return value;
}

smtp::XforwardSource readControlSource(io::InputStream& stream)
{
    // Skips the blank between the code and the source number, as readControlPort does for the
    // port.
    io::input_shims::skip_ws.parse(stream);
    return static_cast<smtp::XforwardSource>(readControlEnum(stream));
}

} // namespace

namespace in {

void fridge_control::parse(io::InputStream& stream) const
{
    using io::input_shims::skip_ws;
    smtp::SmtpEnvelope& e = m_envelope;
    for (;;) {
        // Skipping whitespace here consumes the line end left after number fields, as well as
        // empty lines and the CR of CR LF.
        skip_ws.parse(stream);
        // A normal end of the file ends the read. An empty file leaves the envelope and the time
        // untouched.
        if (stream.peek() < 0)
            return;
        std::string key;
        // At least one key character is required, so a line such as "25 x" fails the whole read
        // here.
        io::input_shims::sequence_of(key, "a-zA-Z-", 1, io::UNBOUNDED).parse(stream);
        // skipBlanks rather than skip_ws, so a key with an empty value does not take the next line
        // as its value.
        skipBlanks(stream);

        if (key == CTRL_FIELD_CONNECTION_ID) {
            e.connectionId = readControlLine(stream);
        } else if (key == CTRL_FIELD_MESSAGE_NUMBER) {
            e.messageNumber = readControlNumber<unsigned int>(stream);
        } else if (key == CTRL_FIELD_MESSAGE_SIZE) {
            e.messageSize = readControlNumber<long>(stream);
        } else if (key == CTRL_FIELD_RECEIVED) {
            e.received = base::Timestamp(static_cast<double>(readControlNumber<unsigned long>(stream)));
        } else if (key == CTRL_FIELD_SENDER) {
            e.peer = net::SocketAddress(readControlLine(stream));
        } else if (key == CTRL_FIELD_HELO) {
            e.helo = readControlLine(stream);
        } else if (key == CTRL_FIELD_FROM) {
            e.mailfrom = net::EmailAddress(readControlLine(stream));
        } else if (key == CTRL_FIELD_RECIPIENT) {
            // Each "rcpt-to" line adds a recipient rather than overwriting the last one.
            e.recipients.insert(net::EmailAddress(readControlLine(stream)));
        } else if (key == CTRL_FIELD_INVALID_RECIPIENTS) {
            e.invalidRecipients = readControlNumber<unsigned int>(stream);
        } else if (key == CTRL_FIELD_XCLIENT_HOSTNAME) {
            const int code = readControlNumber<int>(stream);
            // A code other than 0, 1 or 2 is accepted and leaves the name as it was.
            if (code == 0)
                e.xclient.name.set(smtp::XclientHostName(readControlValue(stream)));
            else if (code == 1)
                e.xclient.name.set(smtp::XclientHostName(base::nothing_type()));
            else if (code == 2)
                e.xclient.name.setUnavailable();
        } else if (key == CTRL_FIELD_XCLIENT_ADDRESS) {
            readControlParameter(stream, e.xclient.addr, readControlAddress);
        } else if (key == CTRL_FIELD_XCLIENT_PORT) {
            readControlParameter(stream, e.xclient.port, readControlPort);
        } else if (key == CTRL_FIELD_XCLIENT_PROTOCOL) {
            // No code precedes the number, matching print. The blanks after the key are already
            // skipped, so the number is read straight away.
            e.xclient.proto.set(static_cast<smtp::XclientProtocol>(readControlEnum(stream)));
        } else if (key == CTRL_FIELD_XCLIENT_HELO) {
            readControlParameter(stream, e.xclient.helo, readControlValue);
        } else if (key == CTRL_FIELD_XFORWARD_HOSTNAME) {
            readControlParameter(stream, e.xforward.name, readControlValue);
        } else if (key == CTRL_FIELD_XFORWARD_ADDRESS) {
            readControlParameter(stream, e.xforward.addr, readControlAddress);
        } else if (key == CTRL_FIELD_XFORWARD_PORT) {
            readControlParameter(stream, e.xforward.port, readControlPort);
        } else if (key == CTRL_FIELD_XFORWARD_PROTOCOL) {
            readControlParameter(stream, e.xforward.proto, readControlValue);
        } else if (key == CTRL_FIELD_XFORWARD_HELO) {
            readControlParameter(stream, e.xforward.helo, readControlValue);
        } else if (key == CTRL_FIELD_XFORWARD_SOURCE) {
            readControlParameter(stream, e.xforward.source, readControlSource);
        } else if (key == CTRL_FIELD_WAKETIME) {
            m_wakeTime = base::Timestamp(static_cast<double>(readControlNumber<unsigned long>(stream)));
        } else if (stream.peek() >= 0) {
            readControlLine(stream);
        }
    }
}

} // namespace in
} // namespace fridge
} // namespace tamrix
