/*
 * Converts mail types and actions between the daemon's and the wire's forms, checking every text a
 * server sends before it becomes a header, address or server. Helpers in the anonymous namespace
 * parse the parameter of a single action; toMailAction dispatches on the wire type number, and
 * toMailActions applies it to each element in order, so the first exception ends the whole list.
 */
#include "velocitor/Conversions.h"

#include "libbase/Convert.h"
#include "libbase/StringTools.h"
#include "libconfig/Mailtype.h"
#include "libdebug/Exception.h"
#include "libio/InputShim.h"
#include "libmime/Header.h"
#include "libnet/EmailAddress.h"
#include "policy/HeaderValue.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

namespace {

// Returns the text unchanged when it passes the header value check, so callers can use it inline
// as a constructor argument.
std::string checkedHeaderText(const std::string& text)
{
    if (!policy::isValidHeaderValue(text))
        throw debug::InvalidArgumentException("invalid header value", __FILE__, __LINE__);
    return text;
}

// The text is split at a colon into name and value; for "X-Tag : yes" the name trims to "X-Tag"
// and the value loses only its leading blanks, giving "yes", while trailing blanks stay.
policy::AddHeader toAddHeader(const std::string& parameter)
{
    if (parameter.find(':') == std::string::npos)
        throw debug::InvalidArgumentException("no delimiter in subject string", __FILE__, __LINE__);
    static const std::string blanks = " \t\r\n";
    std::string value;
    const std::string name = base::trim(base::lsplit(parameter, ":", value), blanks);
    if (!mime::Header::isValidName(name))
        throw debug::InvalidArgumentException("invalid header value", __FILE__, __LINE__);
    return policy::AddHeader(name, checkedHeaderText(base::trimLeft(value, blanks)));
}

base::MailType toSubstituteType(const std::string& parameter)
{
    // Unknown and normal are only a starting value for the configuration's mailtype reader to
    // overwrite.
    base::MailType type(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL);
    io::parse(parameter, tamrix::config::input_shims::mailtype(type));
    return type;
}

} // namespace

MailType toMailType(const base::MailType& type)
{
    MailType wire;
    // Wire majors are numbered clean 0, spam 1, bulk 2 and dangerous 3; any other major reaches
    // the default and throws.
    switch (type.major) {
    case base::mailtypes::MAJOR_CLEAN:
        wire.major = 0;
        break;
    case base::mailtypes::MAJOR_SPAM:
        wire.major = 1;
        break;
    case base::mailtypes::MAJOR_BULK:
        wire.major = 2;
        break;
    case base::mailtypes::MAJOR_DANGEROUS:
        wire.major = 3;
        break;
    default:
        throw debug::InvalidArgumentException("invalid major mail type", __FILE__, __LINE__);
    }
    // A minor keeps its enumerator value on the wire, as long as it is no higher than
    // MINOR_VIRUS_OUTBREAK.
    if (type.minor > base::mailtypes::MINOR_VIRUS_OUTBREAK)
        throw debug::InvalidArgumentException("invalid minor mail type", __FILE__, __LINE__);
    wire.minor = static_cast<std::int32_t>(type.minor);
    return wire;
}

net::HostPort toServer(const std::string& text)
{
    // For "mx:25" this gives host "mx" and port 25, and "mx" alone gives port 0; for "a:b:25" the
    // port text "b:25" is not a number, so the whole text becomes the host.
    const std::string::size_type colon = text.find(':');
    if (colon == std::string::npos)
        return net::HostPort(text, 0);
    try {
        return net::HostPort(text.substr(0, colon), base::strtoi<unsigned short>(text.substr(colon + 1), 10));
    } catch (const debug::InvalidArgumentException&) {
        // Not a port at all: the text is a name that happens to hold a
        // colon. A port out of range is an error and passes on.
        return net::HostPort(text, 0);
    }
}

policy::MailAction toMailAction(const MailAction& action)
{
    // Numbers 0 to 10 pick the action. Deliver, Delete and Reject ignore the parameter; every
    // other kind reads it.
    switch (action.type) {
    case 0:
        return toAddHeader(action.parameter);
    case 1:
        return policy::RemoveHeader(action.parameter);
    case 2:
        return policy::RewriteSubject(checkedHeaderText(action.parameter));
    case 3:
        return policy::Deliver();
    case 4:
        return policy::Delete();
    case 5:
        return policy::Reject();
    case 6:
        return policy::Forward(net::EmailAddress(action.parameter));
    case 7:
        return policy::SetServer(toServer(action.parameter));
    case 8:
        return policy::SubstituteType(toSubstituteType(action.parameter));
    case 9:
        return policy::CopyTo(net::EmailAddress(action.parameter));
    case 10:
        return policy::CopyMail(toServer(action.parameter));
    default:
        throw debug::InvalidArgumentException("invalid mail action type", __FILE__, __LINE__);
    }
}

std::vector<policy::MailAction> toMailActions(const std::vector<MailAction>& actions)
{
    std::vector<policy::MailAction> result;
    // Sized once for the whole answer; a throw part way through discards the partial list.
    result.reserve(actions.size());
    for (const MailAction& action : actions)
        result.push_back(toMailAction(action));
    return result;
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
