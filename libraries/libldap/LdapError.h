// The failures of the directory client. Every one is an LdapError, itself a
// debug::Exception carrying the message, source file and line of the throw;
// LdapError adds no prefix of its own. The library loader reports
// LdapLibraryError, the typed value getters LdapValueError, a missing
// attribute LdapNotFound (no text); the three limits of a running search
// have fixed texts so that callers and logs can tell them apart.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace ldap {

class LdapError : public debug::Exception {
public:
    LdapError(const std::string& message, const char* file, unsigned int line);
    LdapError(const char* file, unsigned int line);
};

class LdapLibraryError : public LdapError {
public:
    LdapLibraryError(const std::string& message, const char* file, unsigned int line);
};

class LdapValueError : public LdapError {
public:
    LdapValueError(const std::string& message, const char* file, unsigned int line);
};

class LdapNotFound : public LdapError {
public:
    LdapNotFound(const char* file, unsigned int line);
};

// The server's size limit ended the search.
class LdapSearchLimitReached : public LdapError {
public:
    LdapSearchLimitReached(const char* file, unsigned int line);
};

// The server's time limit ended the search.
class LdapSearchTimedOut : public LdapError {
public:
    LdapSearchTimedOut(const char* file, unsigned int line);
};

// No answer arrived within the caller's own wait.
class LdapFetchTimedOut : public LdapError {
public:
    LdapFetchTimedOut(const char* file, unsigned int line);
};

} // namespace ldap
} // namespace tamrix
