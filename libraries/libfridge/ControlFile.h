// The control file of a frozen mail: its SMTP envelope and its wake-up time
// as lines of text, "key value" and a line feed, one field a line, with no
// header and no end marker. The file is the only record of the envelope
// while the mail is frozen; members it does not hold (local address, flags,
// AUTH, DSN) come back in their initial state.
//
// out::fridge_control prints the lines in a fixed order; it fails only
// through the stream, and for an XCLIENT PROTO that is unavailable (that
// state has no form here, so value() throws "value not available" and the
// freeze of such a mail fails; the SMTP grammar never produces it). Text
// values are written unchanged: the caller keeps line breaks out of them.
//
// in::fridge_control reads the rest of a stream into the caller's envelope
// and time: empty lines, CR LF and unknown keys are accepted, a repeated key
// overwrites (but "rcpt-to" adds), a missing key leaves its field alone.
// A line not starting with a key character, a number that does not parse
// or an address its type rejects fails the whole read; the targets may then
// hold part of the file, so callers read into fresh ones. Control files
// are local files the store wrote itself, so lines are read without bound.
#pragma once

#include "libbase/Timestamp.h"
#include "libio/InputShim.h"
#include "libio/OutputShim.h"

namespace tamrix {
namespace smtp {
class SmtpEnvelope;
}

namespace fridge {

inline constexpr char CTRL_FIELD_CONNECTION_ID[] = "connection-id";
inline constexpr char CTRL_FIELD_MESSAGE_NUMBER[] = "message-number";
inline constexpr char CTRL_FIELD_MESSAGE_SIZE[] = "message-size";
inline constexpr char CTRL_FIELD_RECEIVED[] = "received";
inline constexpr char CTRL_FIELD_SENDER[] = "senderAddress";
inline constexpr char CTRL_FIELD_HELO[] = "client";
inline constexpr char CTRL_FIELD_FROM[] = "mail-from";
inline constexpr char CTRL_FIELD_RECIPIENT[] = "rcpt-to";
inline constexpr char CTRL_FIELD_INVALID_RECIPIENTS[] = "invalid-recipients";
inline constexpr char CTRL_FIELD_XCLIENT_HOSTNAME[] = "xclientName";
inline constexpr char CTRL_FIELD_XCLIENT_ADDRESS[] = "xclientAddr";
inline constexpr char CTRL_FIELD_XCLIENT_PORT[] = "xclientPort";
inline constexpr char CTRL_FIELD_XCLIENT_PROTOCOL[] = "xclientProto";
inline constexpr char CTRL_FIELD_XCLIENT_HELO[] = "xclientHelo";
inline constexpr char CTRL_FIELD_XFORWARD_HOSTNAME[] = "xforwardName";
inline constexpr char CTRL_FIELD_XFORWARD_ADDRESS[] = "xforwardAddr";
inline constexpr char CTRL_FIELD_XFORWARD_PORT[] = "xforwardPort";
inline constexpr char CTRL_FIELD_XFORWARD_PROTOCOL[] = "xforwardProto";
inline constexpr char CTRL_FIELD_XFORWARD_HELO[] = "xforwardHelo";
inline constexpr char CTRL_FIELD_XFORWARD_SOURCE[] = "xforwardSource";
inline constexpr char CTRL_FIELD_WAKETIME[] = "wakeTime";

namespace out {

class fridge_control : public io::output_shim {
public:
    fridge_control(const smtp::SmtpEnvelope& envelope, const base::Timestamp& wakeTime)
        : m_envelope(envelope), m_wakeTime(wakeTime)
    {
    }
    void print(io::OutputStream& stream) const override;

private:
    const smtp::SmtpEnvelope& m_envelope;
    const base::Timestamp& m_wakeTime;
};

} // namespace out

namespace in {

class fridge_control : public io::input_shim {
public:
    fridge_control(smtp::SmtpEnvelope& envelope, base::Timestamp& wakeTime)
        : m_envelope(envelope), m_wakeTime(wakeTime)
    {
    }
    void parse(io::InputStream& stream) const override;

private:
    smtp::SmtpEnvelope& m_envelope;
    base::Timestamp& m_wakeTime;
};

} // namespace in
} // namespace fridge
} // namespace tamrix
