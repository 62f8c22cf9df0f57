/*
 * Parses one mail action. The action word chooses a policy object, and helpers read the arguments
 * for the words that take them. Each argument read is committed. m_target is assigned only after
 * all its arguments have been read, so a failure partway through leaves the previous action in
 * place. userelay and copymail share server(), and quarantine builds the same kind of server value
 * directly.
 */
#include "config/parser/Mailaction.h"

#include "libconfig/HostPort.h"
#include "libconfig/IpAddress.h"
#include "libconfig/Keyword.h"
#include "libconfig/Mailtype.h"
#include "libconfig/QuotedString.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace {

namespace cs = tamrix::config::input_shims;
namespace is = io::input_shims;

const char* const SERVER_EXPECTED = "hostname, IP address or pool name expected";
const unsigned short DEFAULT_SMTP_PORT = 25;

void blanks(io::InputStream& stream)
{
    // Committed, so a failure here is hard and not a quiet backtrack.
    stream >> is::commit(cs::ws);
}

void headerName(io::InputStream& stream, std::string& name)
{
    // Header names are one or more letters or hyphens with no length limit. "X_Flag" stops at the
    // underscore and yields only "X", and the next read then fails.
    stream >> is::commit(is::sequence_of(name, "a-zA-Z-", 1, io::UNBOUNDED));
}

std::string headerText(io::InputStream& stream)
{
    std::string text;
    stream >> is::commit(cs::quoted_string(text));
    // The check runs after the quoted text is read, so a value with a line break not followed by a
    // blank is refused here.
    if (!mailaction::isValidHeaderValue(text))
        throw io::ParseFailed("invalid header value", __FILE__, __LINE__);
    return text;
}

// A quoted relay-pool name (port 0) or a host with an optional port (25
// when none or 0 was given).
net::HostPort server(io::InputStream& stream)
{
    blanks(stream);
    std::string pool;
    // A quoted word is a relay-pool name and is returned with port 0. An empty quoted name is
    // refused like a missing server.
    if (io::tryparse(stream, cs::quoted_string(pool))) {
        if (pool.empty())
            throw io::ParseFailed(SERVER_EXPECTED, __FILE__, __LINE__);
        return net::HostPort(pool, 0);
    }
    std::string host;
    unsigned short port = 0;
    if (!io::tryparse(stream, cs::host_port(host, port, cs::BOTH_IP_VERSIONS)) || host.empty())
        throw io::ParseFailed(SERVER_EXPECTED, __FILE__, __LINE__);
    // A host given with no port, or with port 0, gets 25; a host given with 2525 keeps 2525.
    return net::HostPort(host, port == 0 ? DEFAULT_SMTP_PORT : port);
}

} // namespace

void mailaction::parse(io::InputStream& stream) const
{
    std::string word;
    stream >> cs::keyword(word);
    if (word == "deliver") {
        m_target = sorvane::policy::Deliver();
    } else if (word == "deliverto") {
        blanks(stream);
        std::string text;
        // The address may be quoted or be a run of characters up to a blank, tab or line break.
        if (!io::tryparse(stream, cs::quoted_string(text)))
            stream >> is::commit(is::sequence_not_of(text, " \r\n\t", 1, io::UNBOUNDED));
        // An '@' is the only check, so "a@" passes and "user" fails with "eMail address".
        if (text.find('@') == std::string::npos)
            throw io::ParseFailed("eMail address", __FILE__, __LINE__);
        m_target = sorvane::policy::Forward(net::EmailAddress(text));
    } else if (word == "delete") {
        m_target = sorvane::policy::Delete();
    } else if (word == "reject") {
        m_target = sorvane::policy::Reject();
    } else if (word == "addheader") {
        std::string name;
        blanks(stream);
        headerName(stream, name);
        blanks(stream);
        const std::string value = headerText(stream);
        m_target = sorvane::policy::AddHeader(name, value);
    } else if (word == "removeheader") {
        std::string name;
        blanks(stream);
        headerName(stream, name);
        m_target = sorvane::policy::RemoveHeader(name);
    } else if (word == "rewritesubject") {
        blanks(stream);
        m_target = sorvane::policy::RewriteSubject(headerText(stream));
    } else if (word == "handleas") {
        // This default is overwritten by the committed mailtype read below. If that read fails,
        // the exception leaves m_target untouched.
        base::MailType type(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL);
        blanks(stream);
        stream >> is::commit(cs::mailtype(type));
        m_target = sorvane::policy::SubstituteType(type);
    } else if (word == "freeze") {
        // A configured freeze carries an unknown reason and empty text.
        m_target = sorvane::policy::Freeze(sdkbase::types::FREEZING_REASON_UNKNOWN, std::string());
    } else if (word == "quarantine") {
        // This is the same server value that userelay "Quarantine" produces: a pool name with port
        // 0.
        m_target = sorvane::policy::SetServer(net::HostPort("Quarantine", 0));
    } else if (word == "userelay") {
        m_target = sorvane::policy::MailAction(sorvane::policy::SetServer(server(stream)));
    } else if (word == "copymail") {
        m_target = sorvane::policy::MailAction(sorvane::policy::CopyMail(server(stream)));
    } else {
        throw io::ParseFailed("invalid mail action", __FILE__, __LINE__);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
