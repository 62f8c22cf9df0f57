/*
 * Parses the RFC 3461 DSN parameter values and compares the DSN records. Each parser builds its
 * result locally and returns it only when the whole text was accepted. Any refusal throws
 * io::ParseFailed, whose message names the parameter. parseWhole is shared by the xtext-based
 * parsers so that trailing text counts as an error.
 */
#include "libsmtp/Dsn.h"

#include "libbase/StringTools.h"
#include "libio/InputShim.h"
#include "libio/InputShims.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tamrix {
namespace smtp {

namespace in = io::input_shims;

namespace {

// Limits on the decoded length of the xtext values, handed to the input shims.
const std::size_t MAX_ENVID_LENGTH = 100;
const std::size_t MAX_ORCPT_TYPE_LENGTH = 500;
const std::size_t MAX_ORCPT_ADDRESS_LENGTH = 500;

// Runs the shim over the whole text: a failure inside gets the description
// in front of its message, left-over text is ParseFailed with the
// description alone.
void parseWhole(const std::string& text, const io::input_shim& shim, const char* description)
{
    // io::parse reports how many bytes the shim consumed. A valid prefix followed by junk, such as
    // "rfc822;a b", stops short of the end and is refused here.
    const std::uint64_t used = io::parse(text, in::verbose(shim, description));
    if (used != text.size())
        throw io::ParseFailed(description, __FILE__, __LINE__);
}

} // namespace

// By default RET is HDRS and no parameter is marked as given.
DsnMailfrom::DsnMailfrom() : ret(HDRS) {}

bool operator==(const DsnMailfrom& a, const DsnMailfrom& b)
{
    return a.ret == b.ret && a.envid == b.envid && a.given == b.given;
}

bool operator!=(const DsnMailfrom& a, const DsnMailfrom& b)
{
    return !(a == b);
}

bool operator==(const DsnAddress& a, const DsnAddress& b)
{
    return a.type == b.type && a.address == b.address;
}

bool operator!=(const DsnAddress& a, const DsnAddress& b)
{
    return !(a == b);
}

bool operator==(const DsnRcptto& a, const DsnRcptto& b)
{
    return a.notify == b.notify && a.orcpt == b.orcpt;
}

bool operator!=(const DsnRcptto& a, const DsnRcptto& b)
{
    return !(a == b);
}

bool operator==(const Dsn& a, const Dsn& b)
{
    return a.mailfrom == b.mailfrom && a.rcptto == b.rcptto;
}

bool operator!=(const Dsn& a, const Dsn& b)
{
    return !(a == b);
}

void clear(Dsn& dsn)
{
    // Swapping with a default-constructed Dsn empties the map and resets the MAIL part in one
    // step. The old contents leave with `fresh` at the end of the function.
    Dsn fresh;
    std::swap(dsn, fresh);
}

DsnReturn parseDsnReturn(const std::string& text)
{
    if (base::equalNoCase(text, "FULL"))
        return FULL;
    if (base::equalNoCase(text, "HDRS"))
        return HDRS;
    throw io::ParseFailed("invalid RET parameter", __FILE__, __LINE__);
}

std::string parseDsnEnvelopeId(const std::string& text)
{
    std::string envid;
    parseWhole(text, in::rfc3461_xtext(envid, MAX_ENVID_LENGTH), "invalid ENVID parameter");
    return envid;
}

base::BitFlags<DsnRcptto::Notification, 32> parseDsnNotifications(const std::string& text)
{
    base::BitFlags<DsnRcptto::Notification, 32> notify;
    // NEVER is only recognised as the whole text. In "NEVER,SUCCESS" the item "NEVER" reaches the
    // final branch and throws.
    if (base::equalNoCase(text, "NEVER"))
        return notify;
    std::vector<std::string> items;
    base::splitString(text, items, ",", base::SKIP_EMPTY | base::TRIM_FIELDS);
    // Items may repeat: "delay, DELAY" sets only bit 2. Any unknown item refuses the whole list.
    for (const std::string& item : items) {
        if (base::equalNoCase(item, "SUCCESS"))
            notify.set(DsnRcptto::SUCCESS);
        else if (base::equalNoCase(item, "FAILURE"))
            notify.set(DsnRcptto::FAILURE);
        else if (base::equalNoCase(item, "DELAY"))
            notify.set(DsnRcptto::DELAY);
        else
            throw io::ParseFailed("invalid NOTIFY parameter", __FILE__, __LINE__);
    }
    return notify;
}

DsnAddress parseDsnAddress(const std::string& text)
{
    DsnAddress orcpt;
    // The shims write straight into orcpt's fields, so they must be built from the local that is
    // returned. For "rfc822;a+40b" the type is "rfc822" and the decoded address is "a@b".
    const in::rfc2821_atom type(orcpt.type, MAX_ORCPT_TYPE_LENGTH);
    const in::literal semicolon(";");
    const in::rfc3461_xtext address(orcpt.address, MAX_ORCPT_ADDRESS_LENGTH);
    const in::sequential typed(type, semicolon);
    parseWhole(text, in::sequential(typed, address), "invalid ORCPT parameter");
    return orcpt;
}

} // namespace smtp
} // namespace tamrix
