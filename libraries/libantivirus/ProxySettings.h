// The value of the daemon's "UPDATE_PROXY_SETTINGS" option: user, password,
// host and port written as [user[:password]@]host:port. format() writes it
// (the password only after a user; the host must not be empty), parse()
// reads it back (a port text that is no 16-bit number fails with a
// debug::Exception of the number converter). mask() hides the password in
// a command or reply line that carries the option, for exception texts and
// logs: the value then reads user:***@host:port.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace antivirus {

struct ProxySettings {
    static const char* const OPTION;

    ProxySettings() : port(0) {}

    std::string format() const;
    // An empty text gives empty strings and port 0.
    static ProxySettings parse(const std::string& text);

    // The text with the credentials of a proxy value hidden. Applies when
    // the text names the option, or always when proxyContext is set (a
    // reply read for the option that does not repeat its name): the value
    // starts after the option's name (or after a reply code) and, when it
    // holds an "@", everything between the user and its last "@" becomes
    // ":***". Other texts are returned unchanged.
    static std::string mask(const std::string& text, bool proxyContext = false);

    std::string user;
    std::string password;
    std::string host;
    std::uint16_t port;
};

} // namespace antivirus
} // namespace tamrix
