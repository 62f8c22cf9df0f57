// The OpenLDAP client library, opened at run time and never linked: one
// process-wide table of the functions the connection code calls, each
// resolved by name and holding the library open. setupLdapLibrary() loads
// it once per process from the configured path (empty: "libldap_r.so",
// then the names Debian ships the reentrant library under); a later call,
// with any path, changes nothing. A library that cannot be opened, or that
// lacks any one function, is refused whole as an LdapLibraryError naming
// the path or the symbol, and nothing is installed, so a later call tries
// again. instance() before a successful set-up is the assertion failure
// "Ldap library not initialized.". Set-up runs on the main thread before
// any connection exists; afterwards the table is only read, from any thread.
//
// <ldap.h> declares the C library's handle as a global `struct ldap`: a file
// that includes this header names this namespace from inside `tamrix`, never
// through a global `using namespace tamrix`, under which `ldap::` is
// ambiguous (clang refuses it; in a unity batch the using-directive of one
// file reaches every file after it).
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/posix/Dynloader.h"
#include "libio/Path.h"

#include <ldap.h>

#include <string>

namespace tamrix {
namespace ldap {
namespace impl {

#define TAMRIX_LDAP_SYMBOL(TRAITS, SYMBOL, RESULT, ...)        \
    struct TRAITS {                                            \
        typedef RESULT (*ptr_type)(__VA_ARGS__);               \
        static const char* name() { return #SYMBOL; }          \
    }

TAMRIX_LDAP_SYMBOL(LDAP_INITIALIZE, ldap_initialize, int, LDAP**, const char*);
TAMRIX_LDAP_SYMBOL(LDAP_ERR2STRING, ldap_err2string, char*, int);
TAMRIX_LDAP_SYMBOL(LDAP_SET_OPTION, ldap_set_option, int, LDAP*, int, const void*);
TAMRIX_LDAP_SYMBOL(LDAP_GET_OPTION, ldap_get_option, int, LDAP*, int, void*);
TAMRIX_LDAP_SYMBOL(LDAP_BIND_S, ldap_bind_s, int, LDAP*, const char*, const char*, int);
TAMRIX_LDAP_SYMBOL(LDAP_SIMPLE_BIND_S, ldap_simple_bind_s, int, LDAP*, const char*, const char*);
TAMRIX_LDAP_SYMBOL(LDAP_SASL_INTERACTIVE_BIND_S, ldap_sasl_interactive_bind_s, int, LDAP*, const char*,
                   const char*, LDAPControl**, LDAPControl**, unsigned, LDAP_SASL_INTERACT_PROC*, void*);
TAMRIX_LDAP_SYMBOL(LDAP_SEARCH_EXT, ldap_search_ext, int, LDAP*, const char*, int, const char*, char**, int,
                   LDAPControl**, LDAPControl**, struct timeval*, int, int*);
TAMRIX_LDAP_SYMBOL(LDAP_RESULT, ldap_result, int, LDAP*, int, int, struct timeval*, LDAPMessage**);
TAMRIX_LDAP_SYMBOL(LDAP_PARSE_RESULT, ldap_parse_result, int, LDAP*, LDAPMessage*, int*, char**, char**,
                   char***, LDAPControl***, int);
TAMRIX_LDAP_SYMBOL(LDAP_GET_DN, ldap_get_dn, char*, LDAP*, LDAPMessage*);
TAMRIX_LDAP_SYMBOL(LDAP_FIRST_ENTRY, ldap_first_entry, LDAPMessage*, LDAP*, LDAPMessage*);
TAMRIX_LDAP_SYMBOL(LDAP_NEXT_ENTRY, ldap_next_entry, LDAPMessage*, LDAP*, LDAPMessage*);
TAMRIX_LDAP_SYMBOL(LDAP_FIRST_ATTRIBUTE, ldap_first_attribute, char*, LDAP*, LDAPMessage*, BerElement**);
TAMRIX_LDAP_SYMBOL(LDAP_NEXT_ATTRIBUTE, ldap_next_attribute, char*, LDAP*, LDAPMessage*, BerElement*);
TAMRIX_LDAP_SYMBOL(LDAP_GET_VALUES_LEN, ldap_get_values_len, struct berval**, LDAP*, LDAPMessage*, const char*);
TAMRIX_LDAP_SYMBOL(LDAP_UNBIND_S, ldap_unbind_s, int, LDAP*);
TAMRIX_LDAP_SYMBOL(LDAP_MSGFREE, ldap_msgfree, int, LDAPMessage*);
TAMRIX_LDAP_SYMBOL(LDAP_VALUE_FREE, ldap_value_free, void, char**);
TAMRIX_LDAP_SYMBOL(LDAP_VALUE_FREE_LEN, ldap_value_free_len, void, struct berval**);
TAMRIX_LDAP_SYMBOL(LDAP_MEMFREE, ldap_memfree, void, void*);
TAMRIX_LDAP_SYMBOL(LDAP_BERFREE, ber_free, void, BerElement*, int);
TAMRIX_LDAP_SYMBOL(LDAP_START_TLS_S, ldap_start_tls_s, int, LDAP*, LDAPControl**, LDAPControl**);
TAMRIX_LDAP_SYMBOL(LDAP_ABANDON_EXT, ldap_abandon_ext, int, LDAP*, int, LDAPControl**, LDAPControl**);

#undef TAMRIX_LDAP_SYMBOL

class LdapLibrary {
public:
    // The name the library is opened by when no path is configured.
    static const char* const DEFAULT_NAME;

    explicit LdapLibrary(const io::Path& path);

    static const LdapLibrary& instance();

    base::SharedPtr<base::DynamicLibrary> library;
    base::DynamicFunctionRef<LDAP_INITIALIZE> ldap_initialize;
    base::DynamicFunctionRef<LDAP_ERR2STRING> ldap_err2string;
    base::DynamicFunctionRef<LDAP_SET_OPTION> ldap_set_option;
    base::DynamicFunctionRef<LDAP_GET_OPTION> ldap_get_option;
    base::DynamicFunctionRef<LDAP_BIND_S> ldap_bind_s;
    base::DynamicFunctionRef<LDAP_SIMPLE_BIND_S> ldap_simple_bind_s;
    base::DynamicFunctionRef<LDAP_SASL_INTERACTIVE_BIND_S> ldap_sasl_interactive_bind_s;
    base::DynamicFunctionRef<LDAP_SEARCH_EXT> ldap_search_ext;
    base::DynamicFunctionRef<LDAP_RESULT> ldap_result;
    base::DynamicFunctionRef<LDAP_PARSE_RESULT> ldap_parse_result;
    base::DynamicFunctionRef<LDAP_GET_DN> ldap_get_dn;
    base::DynamicFunctionRef<LDAP_FIRST_ENTRY> ldap_first_entry;
    base::DynamicFunctionRef<LDAP_NEXT_ENTRY> ldap_next_entry;
    base::DynamicFunctionRef<LDAP_FIRST_ATTRIBUTE> ldap_first_attribute;
    base::DynamicFunctionRef<LDAP_NEXT_ATTRIBUTE> ldap_next_attribute;
    base::DynamicFunctionRef<LDAP_GET_VALUES_LEN> ldap_get_values_len;
    base::DynamicFunctionRef<LDAP_UNBIND_S> ldap_unbind_s;
    base::DynamicFunctionRef<LDAP_MSGFREE> ldap_msgfree;
    base::DynamicFunctionRef<LDAP_VALUE_FREE> ldap_value_free;
    base::DynamicFunctionRef<LDAP_VALUE_FREE_LEN> ldap_value_free_len;
    base::DynamicFunctionRef<LDAP_MEMFREE> ldap_memfree;
    base::DynamicFunctionRef<LDAP_BERFREE> ber_free;
    base::DynamicFunctionRef<LDAP_START_TLS_S> ldap_start_tls_s;
    base::DynamicFunctionRef<LDAP_ABANDON_EXT> ldap_abandon_ext;
};

void setupLdapLibrary(const io::Path& path);

} // namespace impl
} // namespace ldap
} // namespace tamrix

// The SASL interaction callback of the interactive bind: defaults is the
// bind's LdapAuthConfig, interactions the library's records ended by id 0.
// The authentication name gets the configured user, the password the
// configured password, the authorisation name and the realm the library's
// own proposal; any other request, or a null argument, answers -1. Nothing
// is thrown through the library.
extern "C" __attribute__((visibility("hidden"))) int tamrix_sasl_interact(LDAP* ldap, unsigned flags,
                                                                           void* defaults, void* interactions);
