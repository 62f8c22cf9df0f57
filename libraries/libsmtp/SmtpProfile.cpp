/*
 * Turns a server's EHLO reply into an SmtpProfile. parseSmtpProfile skips the greeting line and
 * passes each later line to applyLine, which splits it at the first blank and sets the matching
 * fields and extension flag. A repeated keyword overwrites what an earlier line set.
 */
#include "libsmtp/SmtpProfile.h"

#include "libbase/Convert.h"
#include "libbase/StringTools.h"
#include "libdebug/Exception.h"
#include "libsmtp/Auth.h"
#include "libsmtp/SmtpResponse.h"
#include "libsmtp/Xclient.h"
#include "libsmtp/Xforward.h"

#include <string>

namespace tamrix {
namespace smtp {

namespace {

// One keyword line: applies it to the profile. Keywords with a value need
// the blank that separates it; a value that cannot be read leaves the
// profile unchanged.
void applyLine(SmtpProfile& profile, const std::string& line)
{
    // Example: "SIZE 10240000" gives the keyword "SIZE" and the value "10240000"; a line without a
    // blank is all keyword, so "STARTTLSX" matches nothing.
    const std::string::size_type blank = line.find(' ');
    const std::string keyword = line.substr(0, blank);
    const bool hasValue = blank != std::string::npos;
    const std::string value = hasValue ? line.substr(blank + 1) : std::string();

    // A value keyword written bare, such as "AUTH" alone, matches none of these branches nor any
    // below, and is ignored.
    if (hasValue && base::equalNoCase(keyword, "XCLIENT")) {
        profile.xclientAttributes = parseXclientParameters(value);
        profile.extensions.set(EXTENSION_XCLIENT);
    } else if (hasValue && base::equalNoCase(keyword, "XFORWARD")) {
        profile.xforwardAttributes = parseXforwardParameters(value);
        profile.extensions.set(EXTENSION_XFORWARD);
    } else if (hasValue && base::equalNoCase(keyword, "SIZE")) {
        std::int64_t size = 0;
        try {
            // On an unreadable number the return also skips setting the SIZE flag.
            size = base::strtoi<long>(value, 10);
        } catch (const debug::Exception&) {
            return;
        }
        profile.maxSize = size;
        profile.extensions.set(EXTENSION_SIZE);
    } else if (hasValue && base::equalNoCase(keyword, "AUTH")) {
        profile.authMechanisms = parseSaslMechanisms(value);
        profile.extensions.set(EXTENSION_AUTH);
    } else if (base::equalNoCase(keyword, "DSN")) {
        profile.extensions.set(EXTENSION_DSN);
    } else if (base::equalNoCase(keyword, "8BITMIME")) {
        profile.extensions.set(EXTENSION_8BITMIME);
    } else if (base::equalNoCase(keyword, "STARTTLS")) {
        profile.extensions.set(EXTENSION_STARTTLS);
    }
}

} // namespace

SmtpProfile::SmtpProfile() : xclientAttributes(0), xforwardAttributes(0), maxSize(0) {}

bool operator==(const SmtpProfile& a, const SmtpProfile& b)
{
    // Every field takes part, so two profiles that differ only in maxSize are unequal.
    return a.extensions == b.extensions && a.authMechanisms == b.authMechanisms &&
           a.xclientAttributes == b.xclientAttributes && a.xforwardAttributes == b.xforwardAttributes &&
           a.maxSize == b.maxSize;
}

bool operator!=(const SmtpProfile& a, const SmtpProfile& b)
{
    return !(a == b);
}

SmtpProfile parseSmtpProfile(const SmtpResponse& response)
{
    SmtpProfile profile;
    const std::list<std::string>& lines = response.lines();
    // The first line is the server's greeting, whatever its words.
    std::list<std::string>::const_iterator it = lines.begin();
    // An empty reply yields the default profile.
    if (it != lines.end())
        ++it;
    for (; it != lines.end(); ++it)
        applyLine(profile, *it);
    return profile;
}

} // namespace smtp
} // namespace tamrix
