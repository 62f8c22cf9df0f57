/*
 * Builds the error types, each passing its message, or none, with the throw's file and line down
 * to debug::Exception. The three search limits supply fixed texts, so their throw sites give only
 * the location.
 */
#include "libldap/LdapError.h"

namespace tamrix {
namespace ldap {

LdapError::LdapError(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

// Used for LdapNotFound, which has no text of its own.
LdapError::LdapError(const char* file, unsigned int line) : debug::Exception(file, line) {}

LdapLibraryError::LdapLibraryError(const std::string& message, const char* file, unsigned int line)
    : LdapError(message, file, line)
{
}

LdapValueError::LdapValueError(const std::string& message, const char* file, unsigned int line)
    : LdapError(message, file, line)
{
}

LdapNotFound::LdapNotFound(const char* file, unsigned int line) : LdapError(file, line) {}

LdapSearchLimitReached::LdapSearchLimitReached(const char* file, unsigned int line)
    : LdapError("the search operation has reached its result limit", file, line)
{
}

LdapSearchTimedOut::LdapSearchTimedOut(const char* file, unsigned int line)
    : LdapError("the search operation has timed out", file, line)
{
}

LdapFetchTimedOut::LdapFetchTimedOut(const char* file, unsigned int line)
    : LdapError("the fetch operation has timed out", file, line)
{
}

} // namespace ldap
} // namespace tamrix
