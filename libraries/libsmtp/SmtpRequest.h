// The grammar of the command lines an SMTP client sends to the server: one
// shim per command, each reading the verb, its arguments and the line end,
// checking the protocol's length limits and storing what it read into the
// caller's targets. The shims decide nothing about state or policy; the
// engine recognises a verb with peek() and applies the command's shim.
//
// Failures: io::MatchFailed "<item> expected" for a mismatch (a choice may
// rewind and try on), io::SizeExceeded "Size limit exceeded: <item>" past a
// limit, io::ParseFailed with a fixed text for anything else; the engine
// answers all of them with its syntax-error reply. Every read is bounded by
// the limits below except runs of blanks and the rest of a line that
// skipline() discards, which store nothing.
#pragma once

#include "libio/InputShim.h"
#include "libio/InputShims.h"
#include "libio/MailInputShims.h"
#include "libnet/EmailAddress.h"
#include "libsmtp/SaslMechanism.h"
#include "libsmtp/Xclient.h"
#include "libsmtp/Xforward.h"

#include <cstddef>
#include <map>
#include <string>

namespace tamrix {
namespace io {
class InputStream;
}

namespace smtp {

// The limits of the grammar, in characters as read (XCLIENT and XFORWARD
// values after xtext decoding).
const std::size_t MAX_ARGUMENT_LENGTH = 507;       // NOOP, HELP, VRFY, EXPN
const std::size_t MAX_HELO_DOMAIN_LENGTH = 507;    // HELO, EHLO
const std::size_t MAX_MAIL_ADDRESS_LENGTH = 1064;  // path or mailbox of MAIL
const std::size_t MAX_MAIL_LENGTH = 1061;          // local part, domain and parameters of MAIL
const std::size_t MAX_RCPT_ADDRESS_LENGTH = 1038;  // path or mailbox of RCPT
const std::size_t MAX_RCPT_PARAMETERS_LENGTH = 1042;
const std::size_t MAX_AUTH_LENGTH = 508;           // mechanism and initial response
const std::size_t MAX_SASL_MECHANISM_LENGTH = 20;
const std::size_t MAX_SASL_RESPONSE_LENGTH = 12288;
const std::size_t MAX_XCLIENT_LENGTH = 504;        // names and values together
const std::size_t MAX_XFORWARD_LENGTH = 503;
const std::size_t MAX_XPARAMETER_TEXT_LENGTH = 255; // names and HELO values
const std::size_t MAX_REQUEST_CAPTURE = 512;       // skipline

using SmtpParameters = std::map<std::string, std::string>;

// Whether the next characters are the verb (any case) followed by neither a
// letter nor a digit; nothing is consumed.
bool peek(io::InputStream& stream, const char* verb);

// A run of blanks (not tabs); never fails.
class skip_sp : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

// CR LF or a bare LF; never a lone CR. MatchFailed "SMTP line terminator"
// before any other character and after a CR that no LF follows (the CR is
// consumed), ParseFailed "Premature EOF" at the end of input.
class rfc2821_crlf : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

// The rest of a line up to and including its LF; the printable characters,
// blanks and tabs of the first 512 go to the capture when one is given.
// ParseFailed "Premature EOF" without an LF.
class skipline : public io::input_shim {
public:
    explicit skipline(std::string* capture = nullptr) : m_capture(capture) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string* m_capture;
};

// An esmtp-keyword: an Ldh-str of at most limit characters, the limit
// tested from the second character on (a one-character keyword passes a
// limit of 0 and is charged by its caller).
class rfc2821_keyword : public io::input_shims::rfc2821_ldh_string {
public:
    rfc2821_keyword(std::string& keyword, std::size_t limit)
        : io::input_shims::rfc2821_ldh_string(keyword, limit == 0 ? 1 : limit) {}
};

// An esmtp-value: characters 33 to 126 but "=", at least one, at most limit.
class rfc2821_value : public io::input_shim {
public:
    rfc2821_value(std::string& value, std::size_t limit) : m_value(value), m_limit(limit) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_value;
    std::size_t m_limit;
};

// keyword["=" value]; keyword and value together at most limit characters.
// Without "=" the value target is not touched.
class rfc2821_param : public io::input_shim {
public:
    rfc2821_param(std::string& keyword, std::string& value, std::size_t limit)
        : m_keyword(keyword), m_value(value), m_limit(limit) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_keyword;
    std::string& m_value;
    std::size_t m_limit;
};

// A mechanism name of 1 to 20 characters, charged against the budget;
// ParseFailed "unknown AUTH mechanism: <name>" for a name not known.
class sasl_mechanism : public io::input_shim {
public:
    sasl_mechanism(SaslMechanism& mechanism, std::size_t& budget)
        : m_mechanism(mechanism), m_budget(budget) {}
    void parse(io::InputStream& stream) const override;

private:
    SaslMechanism& m_mechanism;
    std::size_t& m_budget;
};

// VERB, blanks, line end: QUIT, RSET, DATA, STARTTLS. Anything else after
// the verb is ParseFailed "command accepts no parameters".
class smtp_simple_command : public io::input_shims::caseliteral {
public:
    explicit smtp_simple_command(const std::string& verb) : io::input_shims::caseliteral(verb) {}
    void parse(io::InputStream& stream) const override;
};

// VERB [blanks (atom | quoted-string)] blanks line-end: NOOP, HELP. The
// argument is emptied first.
class smtp_command_with_optional_argument : public io::input_shims::caseliteral {
public:
    smtp_command_with_optional_argument(const std::string& verb, std::string& argument)
        : io::input_shims::caseliteral(verb), m_argument(argument) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_argument;
};

// VERB blank blanks (atom | quoted-string) blanks line-end: VRFY, EXPN. A
// mismatch after the verb is MatchFailed "parameter".
class smtp_command_with_argument : public io::input_shims::caseliteral {
public:
    smtp_command_with_argument(const std::string& verb, std::string& argument)
        : io::input_shims::caseliteral(verb), m_argument(argument) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_argument;
};

// VERB blank blanks domain blanks line-end: HELO, EHLO. The domain is a
// name or an address literal kept with its brackets; any mismatch is
// MatchFailed "domain".
class smtp_domain_command : public io::input_shim {
public:
    smtp_domain_command(const io::input_shims::caseliteral& verb, std::string& domain)
        : m_verb(verb), m_domain(domain) {}
    void parse(io::InputStream& stream) const override;

private:
    io::input_shims::caseliteral m_verb;
    std::string& m_domain;
};

// "MAIL FROM:" blanks reverse-path parameters line-end. The path is a path
// in angle brackets (source route dropped), a bare mailbox or "<>" (the
// null sender); either form holds at most RFC2821_PATH_LIMIT characters of
// local part and domain. The address is written only once read whole. Parameters
// go to the emptied map under their upper-cased keywords, values as sent.
// The bare Postmaster, which the path grammar takes for RCPT, is no sender:
// io::ParseFailed "sender address without domain".
class smtp_mailfrom : public io::input_shim {
public:
    smtp_mailfrom(net::EmailAddress& address, SmtpParameters& parameters);
    smtp_mailfrom(const io::input_shims::caseliteral& prefix, net::EmailAddress& address,
                  SmtpParameters& parameters)
        : m_prefix(prefix), m_address(address), m_parameters(parameters) {}
    void parse(io::InputStream& stream) const override;

private:
    io::input_shims::caseliteral m_prefix;
    net::EmailAddress& m_address;
    SmtpParameters& m_parameters;
};

// "RCPT TO:" blanks path parameters line-end; as MAIL without the null path,
// the address cleared first.
class smtp_recipient : public io::input_shim {
public:
    smtp_recipient(net::EmailAddress& address, SmtpParameters& parameters);
    smtp_recipient(const io::input_shims::caseliteral& prefix, net::EmailAddress& address,
                   SmtpParameters& parameters)
        : m_prefix(prefix), m_address(address), m_parameters(parameters) {}
    void parse(io::InputStream& stream) const override;

private:
    io::input_shims::caseliteral m_prefix;
    net::EmailAddress& m_address;
    SmtpParameters& m_parameters;
};

// "AUTH" blank blanks mechanism [blanks initial-response] line-end; the
// response is Base64-decoded ("=" or none leaves it empty).
class smtp_auth : public io::input_shim {
public:
    smtp_auth(SaslMechanism& mechanism, std::string& response)
        : m_mechanism(mechanism), m_response(response) {}
    void parse(io::InputStream& stream) const override;

private:
    SaslMechanism& m_mechanism;
    std::string& m_response;
};

// A client line during a SASL exchange: "*" (cancelled) or Base64 text,
// decoded into the response; no blanks before the line end.
class smtp_auth_response : public io::input_shim {
public:
    smtp_auth_response(std::string& response, bool& cancelled)
        : m_response(response), m_cancelled(cancelled) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_response;
    bool& m_cancelled;
};

// "XCLIENT" (blank blanks NAME=xtext)+ line-end. The attributes named are
// set in the target, the others keep what they held. A decoded value with a
// CR, LF or NUL is refused.
class smtp_xclient : public io::input_shim {
public:
    explicit smtp_xclient(Xclient& xclient) : m_xclient(xclient) {}
    void parse(io::InputStream& stream) const override;

private:
    Xclient& m_xclient;
};

// "XFORWARD" (blank blanks NAME=xtext)+ line-end, as XCLIENT with SOURCE.
class smtp_xforward : public io::input_shim {
public:
    explicit smtp_xforward(Xforward& xforward) : m_xforward(xforward) {}
    void parse(io::InputStream& stream) const override;

private:
    Xforward& m_xforward;
};

// One shim type per verb.
class smtp_quit : public smtp_simple_command {
public:
    smtp_quit() : smtp_simple_command("QUIT") {}
};

class smtp_reset : public smtp_simple_command {
public:
    smtp_reset() : smtp_simple_command("RSET") {}
};

class smtp_data : public smtp_simple_command {
public:
    smtp_data() : smtp_simple_command("DATA") {}
};

class smtp_starttls : public smtp_simple_command {
public:
    smtp_starttls() : smtp_simple_command("STARTTLS") {}
};

class smtp_noop : public smtp_command_with_optional_argument {
public:
    explicit smtp_noop(std::string& argument)
        : smtp_command_with_optional_argument("NOOP", argument) {}
};

class smtp_help : public smtp_command_with_optional_argument {
public:
    explicit smtp_help(std::string& argument)
        : smtp_command_with_optional_argument("HELP", argument) {}
};

class smtp_verify : public smtp_command_with_argument {
public:
    explicit smtp_verify(std::string& argument) : smtp_command_with_argument("VRFY", argument) {}
};

class smtp_expand : public smtp_command_with_argument {
public:
    explicit smtp_expand(std::string& argument) : smtp_command_with_argument("EXPN", argument) {}
};

class smtp_helo : public smtp_domain_command {
public:
    explicit smtp_helo(std::string& domain)
        : smtp_domain_command(io::input_shims::caseliteral("HELO"), domain) {}
};

class smtp_ehlo : public smtp_domain_command {
public:
    explicit smtp_ehlo(std::string& domain)
        : smtp_domain_command(io::input_shims::caseliteral("EHLO"), domain) {}
};

} // namespace smtp
} // namespace tamrix
