/*
 * Opens the client library and resolves every function the connection code calls, each through the
 * name its traits struct gives. A failure to open or resolve throws out of the LdapLibrary
 * constructor, so setupLdapLibrary never installs a partly usable table. It converts any such
 * debug::Exception into LdapLibraryError. The SASL callback fills the library's interaction
 * records from the bind's LdapAuthConfig.
 */
#include "libldap/posix/LdapLibrary.h"

#include "libdebug/Assert.h"
#include "libldap/LdapAuthConfig.h"
#include "libldap/LdapError.h"

#include <sasl/sasl.h>

namespace tamrix {
namespace ldap {
namespace impl {

namespace {

// Written only by setupLdapLibrary on the main thread before any
// connection exists; read without a lock afterwards.
base::SharedPtr<LdapLibrary> l_instance;

// Debian ships the reentrant library under these names when the
// development link "libldap_r.so" is not installed.
const char* const l_fallbackNames[] = {"libldap-2.5.so.0", "libldap.so.2"};

template <class Symbol>
base::DynamicFunctionRef<Symbol> resolveLdapSymbol(const base::SharedPtr<base::DynamicLibrary>& library)
{
    return base::dynamic::get<Symbol>(library);
}

// A configured path is tried alone, without fallbacks. Otherwise the fallback names are tried in
// order; if all fail, the bare throw rethrows the error for DEFAULT_NAME, not a fallback's.
base::SharedPtr<base::DynamicLibrary> openLdapLibrary(const io::Path& path)
{
    if (!path.empty())
        return base::dynamic::load(path.toString());
    try {
        return base::dynamic::load(LdapLibrary::DEFAULT_NAME);
    } catch (const debug::Exception&) {
        for (const char* name : l_fallbackNames) {
            try {
                return base::dynamic::load(name);
            } catch (const debug::Exception&) {
            }
        }
        throw;
    }
}

} // namespace

const char* const LdapLibrary::DEFAULT_NAME = "libldap_r.so";

// library is declared before the function members, so it is opened before any symbol is resolved
// from it.
LdapLibrary::LdapLibrary(const io::Path& path)
    : library(openLdapLibrary(path)),
      ldap_initialize(resolveLdapSymbol<LDAP_INITIALIZE>(library)),
      ldap_err2string(resolveLdapSymbol<LDAP_ERR2STRING>(library)),
      ldap_set_option(resolveLdapSymbol<LDAP_SET_OPTION>(library)),
      ldap_get_option(resolveLdapSymbol<LDAP_GET_OPTION>(library)),
      ldap_bind_s(resolveLdapSymbol<LDAP_BIND_S>(library)),
      ldap_simple_bind_s(resolveLdapSymbol<LDAP_SIMPLE_BIND_S>(library)),
      ldap_sasl_interactive_bind_s(resolveLdapSymbol<LDAP_SASL_INTERACTIVE_BIND_S>(library)),
      ldap_search_ext(resolveLdapSymbol<LDAP_SEARCH_EXT>(library)),
      ldap_result(resolveLdapSymbol<LDAP_RESULT>(library)),
      ldap_parse_result(resolveLdapSymbol<LDAP_PARSE_RESULT>(library)),
      ldap_get_dn(resolveLdapSymbol<LDAP_GET_DN>(library)),
      ldap_first_entry(resolveLdapSymbol<LDAP_FIRST_ENTRY>(library)),
      ldap_next_entry(resolveLdapSymbol<LDAP_NEXT_ENTRY>(library)),
      ldap_first_attribute(resolveLdapSymbol<LDAP_FIRST_ATTRIBUTE>(library)),
      ldap_next_attribute(resolveLdapSymbol<LDAP_NEXT_ATTRIBUTE>(library)),
      ldap_get_values_len(resolveLdapSymbol<LDAP_GET_VALUES_LEN>(library)),
      ldap_unbind_s(resolveLdapSymbol<LDAP_UNBIND_S>(library)),
      ldap_msgfree(resolveLdapSymbol<LDAP_MSGFREE>(library)),
      ldap_value_free(resolveLdapSymbol<LDAP_VALUE_FREE>(library)),
      ldap_value_free_len(resolveLdapSymbol<LDAP_VALUE_FREE_LEN>(library)),
      ldap_memfree(resolveLdapSymbol<LDAP_MEMFREE>(library)),
      ber_free(resolveLdapSymbol<LDAP_BERFREE>(library)),
      ldap_start_tls_s(resolveLdapSymbol<LDAP_START_TLS_S>(library)),
      ldap_abandon_ext(resolveLdapSymbol<LDAP_ABANDON_EXT>(library))
{
}

const LdapLibrary& LdapLibrary::instance()
{
    if (l_instance.empty())
        TAMRIX_FAIL("Ldap library not initialized.");
    return *l_instance;
}

void setupLdapLibrary(const io::Path& path)
{
    // Once a library is installed, later calls return here, whatever path they give.
    if (!l_instance.empty())
        return;
    try {
        // Assigned only after the whole table is built, so a failure leaves l_instance empty for a
        // later attempt.
        l_instance = base::make_shared<LdapLibrary>(path);
    } catch (const debug::Exception& e) {
        throw LdapLibraryError(e.message(), e.file(), e.line());
    }
}

} // namespace impl
} // namespace ldap
} // namespace tamrix

extern "C" int tamrix_sasl_interact(LDAP*, unsigned, void* defaults, void* interactions)
{
    if (!defaults || !interactions)
        return -1;
    const tamrix::ldap::LdapAuthConfig& auth = *static_cast<const tamrix::ldap::LdapAuthConfig*>(defaults);
    // The records end at the entry whose id is SASL_CB_LIST_END.
    for (sasl_interact_t* interaction = static_cast<sasl_interact_t*>(interactions);
         interaction->id != SASL_CB_LIST_END; ++interaction) {
        const char* answer = nullptr;
        switch (interaction->id) {
        case SASL_CB_USER:
        case SASL_CB_GETREALM:
            // The library's proposal may be null, which answers with length 0.
            answer = interaction->defresult;
            break;
        case SASL_CB_AUTHNAME:
            answer = auth.user.c_str();
            break;
        case SASL_CB_PASS:
            answer = auth.password.c_str();
            break;
        default:
            // Returns at the first unknown request; earlier records keep the answers already
            // filled in.
            return -1;
        }
        interaction->result = answer;
        // The length excludes the terminating zero.
        interaction->len = answer ? static_cast<unsigned>(std::char_traits<char>::length(answer)) : 0;
    }
    return 0;
}
