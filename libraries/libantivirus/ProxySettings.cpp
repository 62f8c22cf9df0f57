/*
 * Writes and reads the proxy option value and hides its password in protocol lines. format() joins
 * the parts. parse() is a small state machine that walks the text once, character by character,
 * switching part at each ":" or "@". mask() works on whole command or reply lines. It finds where
 * the value starts, either after the option name or after a reply code. It then replaces the
 * password span, up to the last "@", with ":***". This keeps credentials out of exception texts
 * built by the client.
 */
#include "libantivirus/ProxySettings.h"

#include "libbase/Convert.h"

namespace tamrix {
namespace antivirus {

namespace {

// Where the value of a reply line that does not name the option begins:
// after the three-digit code and its separator.
constexpr std::string::size_type REPLY_TEXT_START = 4;

} // namespace

const char* const ProxySettings::OPTION = "UPDATE_PROXY_SETTINGS";

// Example: user "bob", password "pw", host "h", port 8080 gives "bob:pw@h:8080". With no user, the
// password is dropped too and the result is "h:8080". Port 0 is written as ":0".
std::string ProxySettings::format() const
{
    std::string value;
    if (!user.empty()) {
        value += user;
        if (!password.empty()) {
            value += ':';
            value += password;
        }
        value += '@';
    }
    value += host;
    value += ':';
    value += base::itostr<std::uint16_t>(port, 10, 0);
    return value;
}

// Example: "bob:pw@h:8080" gives user "bob", password "pw", host "h", port 8080. "h:3128" starts
// in HOST and gives only host and port.
ProxySettings ProxySettings::parse(const std::string& text)
{
    enum Part { USER, PASSWORD, HOST, PORT, DONE };
    ProxySettings settings;
    if (text.empty())
        return settings;
    std::string portText;
    // Any "@" anywhere means the text opens with a user. Without one, the first characters are the
    // host.
    Part part = text.find('@') != std::string::npos ? USER : HOST;
    for (const char c : text) {
        switch (part) {
        case USER:
            if (c == ':')
                part = PASSWORD;
            else if (c == '@')
                part = HOST;
            else
                settings.user += c;
            break;
        case PASSWORD:
            if (c == '@')
                part = HOST;
            else
                settings.password += c;
            break;
        case HOST:
            if (c == ':')
                part = PORT;
            else
                settings.host += c;
            break;
        // A second ":" ends the port. Example: "h:1:2" keeps port text "1" and the rest is never
        // read.
        case PORT:
            if (c == ':')
                part = DONE;
            else
                portText += c;
            break;
        case DONE:
            break;
        }
        if (part == DONE)
            break;
    }
    // No port text leaves the port at 0. Text that is not a 16-bit decimal number throws from
    // strtoi.
    if (!portText.empty())
        settings.port = base::strtoi<std::uint16_t>(portText, 10);
    return settings;
}

// Example: "SET UPDATE_PROXY_SETTINGS bob:pw@h:1" starts at "b". The ":" after "bob" and the "@"
// give "SET UPDATE_PROXY_SETTINGS bob:***@h:1".
std::string ProxySettings::mask(const std::string& text, bool proxyContext)
{
    std::string::size_type start = text.find(OPTION);
    if (start != std::string::npos) {
        start += std::string(OPTION).size();
        // Skips the separators between the name and the value (space, colon, double quote), so a
        // quoted value starts at its first character.
        while (start < text.size() && (text[start] == ' ' || text[start] == ':' || text[start] == '"'))
            ++start;
    } else if (proxyContext) {
        // A reply shorter than the code and separator is searched from its end, which finds no "@"
        // after it and returns the text unchanged.
        start = text.size() < REPLY_TEXT_START ? text.size() : REPLY_TEXT_START;
    } else {
        return text;
    }
    const std::string::size_type at = text.rfind('@');
    // An "@" before the value start is not part of the proxy value, so nothing is hidden.
    if (at == std::string::npos || at < start)
        return text;
    std::string::size_type userEnd = text.find(':', start);
    // No ":" before the "@" means a user without password. "bob@h:1" still becomes "bob:***@h:1",
    // so the output does not show whether a password exists.
    if (userEnd == std::string::npos || userEnd > at)
        userEnd = at;
    return text.substr(0, userEnd) + ":***" + text.substr(at);
}

} // namespace antivirus
} // namespace tamrix
