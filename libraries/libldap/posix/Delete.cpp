/*
 * Each overload hands one kind of library resource to the matching release function of the loaded
 * library, and ignores null.
 */
#include "libldap/posix/Delete.h"

#include "libldap/posix/LdapLibrary.h"

namespace tamrix {
namespace ldap {
namespace impl {

void Delete::operator()(LDAP* handle) const
{
    // The unbind also frees the handle itself, so nothing else may use it afterwards.
    if (handle)
        LdapLibrary::instance().ldap_unbind_s(handle);
}

void Delete::operator()(LDAPMessage* messages) const
{
    if (messages)
        LdapLibrary::instance().ldap_msgfree(messages);
}

void Delete::operator()(struct berval** values) const
{
    if (values)
        LdapLibrary::instance().ldap_value_free_len(values);
}

void Delete::operator()(BerElement* element) const
{
    if (element)
        LdapLibrary::instance().ber_free(element, 0);
}

void Delete::operator()(char* text) const
{
    if (text)
        LdapLibrary::instance().ldap_memfree(text);
}

void Delete::operator()(char** texts) const
{
    if (texts)
        LdapLibrary::instance().ldap_value_free(texts);
}

} // namespace impl
} // namespace ldap
} // namespace tamrix
