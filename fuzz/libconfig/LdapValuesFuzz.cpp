// Fuzz target of the LDAP value grammars: the input is read by each of
// them in turn, on a stream of its own (server, prioritised server, bind
// method, bind options, search options, scope, attribute), and once more by
// the bind options as a keyword's value line. Every outcome but a parse,
// an io::ParseFailed or an io::RewindFailed (a choice that looks back
// further than the stream keeps, after a very long word; the file reader
// reports it at its line) is a fault, and so is a stored value the grammar
// cannot produce: a scope or attribute type out of range, a SASL mechanism
// or attribute name that is not a letter followed by letters, digits and
// "-", a bind method outside basic, simple and sasl.
#include "libconfig/LdapAttribute.h"
#include "libconfig/LdapBind.h"
#include "libconfig/LdapServer.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShim.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libldap/LdapAuthConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

namespace {

void read(const std::string& text, const io::input_shim& shim)
{
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    try {
        stream >> shim;
    } catch (const io::ParseFailed&) {
    } catch (const io::RewindFailed&) {
    }
}

bool isName(const std::string& name)
{
    if (name.empty())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alpha && (i == 0 || !((c >= '0' && c <= '9') || c == '-')))
            return false;
    }
    return true;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkAuth(const ldap::LdapAuthConfig& auth)
{
    check(auth.method >= ldap::BIND_BASIC && auth.method <= ldap::BIND_SASL);
    for (const std::string& mechanism : auth.mechanisms)
        check(isName(mechanism));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string uri;
    read(text, cfg::ldap_server(uri));
    std::uint32_t priority = 0;
    read(text, cfg::ldap_prio_server(priority, uri));

    ldap::LdapAuthConfig auth;
    read(text, cfg::ldap_auth_method(auth.method, auth.mechanisms));
    checkAuth(auth);
    auth = ldap::LdapAuthConfig();
    read(text, cfg::ldap_bind_options(auth));
    checkAuth(auth);
    auth = ldap::LdapAuthConfig();
    read(text, cfg::value_line(cfg::ldap_bind_options(auth), "Bind"));
    checkAuth(auth);

    std::string base, filter;
    read(text, cfg::ldap_search_options(base, filter));
    std::int32_t scope = 0;
    read(text, cfg::ldap_search_scope(scope));
    check(scope >= 0 && scope <= 3);

    std::string name;
    std::int32_t type = 0;
    read(text, cfg::ldap_attribute(name, type));
    check(type == 0 || type == 1);
    check(name.empty() || isName(name));
    return 0;
}
