// A stand-in client library that exports every function the binding needs
// except ldap_start_tls_s, so that loading it must be refused as a whole.
// Only the names matter: nothing here is ever called.

#define TAMRIX_STUB_FUNCTION(NAME) \
    extern "C" int NAME() { return -1; }

TAMRIX_STUB_FUNCTION(ldap_initialize)
TAMRIX_STUB_FUNCTION(ldap_err2string)
TAMRIX_STUB_FUNCTION(ldap_set_option)
TAMRIX_STUB_FUNCTION(ldap_get_option)
TAMRIX_STUB_FUNCTION(ldap_bind_s)
TAMRIX_STUB_FUNCTION(ldap_simple_bind_s)
TAMRIX_STUB_FUNCTION(ldap_sasl_interactive_bind_s)
TAMRIX_STUB_FUNCTION(ldap_search_ext)
TAMRIX_STUB_FUNCTION(ldap_result)
TAMRIX_STUB_FUNCTION(ldap_parse_result)
TAMRIX_STUB_FUNCTION(ldap_get_dn)
TAMRIX_STUB_FUNCTION(ldap_first_entry)
TAMRIX_STUB_FUNCTION(ldap_next_entry)
TAMRIX_STUB_FUNCTION(ldap_first_attribute)
TAMRIX_STUB_FUNCTION(ldap_next_attribute)
TAMRIX_STUB_FUNCTION(ldap_get_values_len)
TAMRIX_STUB_FUNCTION(ldap_unbind_s)
TAMRIX_STUB_FUNCTION(ldap_msgfree)
TAMRIX_STUB_FUNCTION(ldap_value_free)
TAMRIX_STUB_FUNCTION(ldap_value_free_len)
TAMRIX_STUB_FUNCTION(ldap_memfree)
TAMRIX_STUB_FUNCTION(ber_free)
TAMRIX_STUB_FUNCTION(ldap_abandon_ext)
