/*
 * Implementation owns the library handle in a SharedPtr with the Delete policy. Its constructor
 * checks the API version, creates the handle, sets its options and TLS. LdapConnection's
 * constructor then binds. search() only starts an asynchronous search and returns its message id.
 * fetch() waits for results with ldap_result, decodes the entry messages into LdapEntry values and
 * reads the final result code. The two-argument search() chains both calls, waiting for the whole
 * result.
 */
#include "libldap/posix/LdapConnection.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libldap/LdapError.h"
#include "libldap/posix/Delete.h"
#include "libldap/posix/LdapLibrary.h"
#include "libnet/posix/SocketCalls.h"

#include <sys/time.h>

#include <limits>
#include <string>
#include <vector>

namespace tamrix {
namespace ldap {
namespace impl {

namespace {

// Makes the library build a TLS context for this handle from the options
// set on it; without it the process-wide context is used and the handle's
// CA, certificate, key and level are silently ignored.
constexpr int OPTION_TLS_NEWCTX = 0x600F;

// Code 0 means there is no library code, so the text stands alone; otherwise the library's
// description of the code is quoted after it, for example "Search failed: '...'".
[[noreturn]] void failWithCode(const std::string& text, int code, const char* file, unsigned int line)
{
    if (code == 0)
        throw LdapError(text, file, line);
    const char* reason = LdapLibrary::instance().ldap_err2string(code);
    throw LdapError(text + ": '" + (reason ? reason : "") + "'", file, line);
}

// A zero time-out gives a null pointer, so the call gets no time limit from here; any other value
// fills the caller's tv and points to it.
timeval* optionalTimeval(const base::Timeout& timeout, timeval* tv)
{
    if (timeout.seconds() == 0.0)
        return nullptr;
    return net::toTimeval(timeout, tv);
}

} // namespace

struct LdapConnection::Implementation {
    Implementation(const LdapServerConfig& server, const LdapTlsConfig& tls);

    void bind(const LdapAuthConfig& auth, const base::Timeout& timeout);
    void setOption(int option, const void* value, const char* text, unsigned int line);
    void setTls(const LdapTlsConfig& tls);
    [[noreturn]] void failWithLast(const std::string& text, const char* file, unsigned int line);
    void decode(LDAPMessage* messages, LdapEntries& entries);

    base::SharedPtr<LDAP> ldap;
};

LdapConnection::Implementation::Implementation(const LdapServerConfig& server, const LdapTlsConfig& tls)
{
    const LdapLibrary& library = LdapLibrary::instance();
    LDAPAPIInfo info = {};
    info.ldapai_info_version = LDAP_API_INFO_VERSION;
    // A null handle asks for the library-wide information rather than a session's.
    const int infoResult = library.ldap_get_option(nullptr, LDAP_OPT_API_INFO, &info);
    if (infoResult != 0)
        failWithCode("Could not obtain ldap api version", infoResult, __FILE__, __LINE__);
    // Each holder is a discarded temporary, so both library-allocated members are released right
    // here, before the version check can throw; neither is read.
    hold(info.ldapai_vendor_name);
    hold(info.ldapai_extensions);
    if (info.ldapai_api_version != SUPPORTED_API_VERSION) {
        failWithCode("Unsupported ldap api version " + std::to_string(info.ldapai_api_version) +
                         ", mine: " + std::to_string(SUPPORTED_API_VERSION),
                     0, __FILE__, __LINE__);
    }

    LDAP* handle = nullptr;
    // The result is held before its code is checked, so a handle created alongside a failure is
    // still unbound when the constructor throws.
    const int initResult = library.ldap_initialize(&handle, server.uri.toString().c_str());
    ldap = hold(handle);
    if (initResult != 0)
        failWithCode("Could not initialize ldap library", initResult, __FILE__, __LINE__);
    TAMRIX_ASSERT(!ldap.empty());

    const int version = LDAP_VERSION3;
    setOption(LDAP_OPT_PROTOCOL_VERSION, &version, "Could not set protocol version 3", __LINE__);
    // LDAP_OPT_OFF is itself the option value, passed as a pointer rather than by address.
    setOption(LDAP_OPT_REFERRALS, LDAP_OPT_OFF, "Could not deactivate referrals", __LINE__);
    timeval networkTimeout;
    setOption(LDAP_OPT_NETWORK_TIMEOUT, net::toTimeval(server.connectTimeout, &networkTimeout),
              "Could not set the network timeout", __LINE__);
    // The network time-out covers the TCP connect only: a server that
    // accepts and never answers would hold StartTLS and the bind for ever.
    if (server.connectTimeout.seconds() > 0.0) {
        timeval operationTimeout;
        setOption(LDAP_OPT_TIMEOUT, net::toTimeval(server.connectTimeout, &operationTimeout),
                  "Could not set the operation timeout", __LINE__);
    }
    // The scheme compares without case, so "LDAPS" also gets the TLS options; StartTLS alone
    // triggers them for a plain URI.
    if (tls.startTls || base::compareNoCase(server.uri.protocol(), "ldaps") == 0)
        setTls(tls);
}

void LdapConnection::Implementation::setOption(int option, const void* value, const char* text,
                                               unsigned int line)
{
    const int result = LdapLibrary::instance().ldap_set_option(ldap.get(), option, value);
    if (result != 0)
        failWithCode(text, result, __FILE__, line);
}

void LdapConnection::Implementation::setTls(const LdapTlsConfig& tls)
{
    // Maps the configured requirement to the library's constant; this is set first, before any
    // file option.
    const int level = toLibraryValue(tls.requireCert);
    setOption(LDAP_OPT_X_TLS_REQUIRE_CERT, &level, "Could not set LDAP_OPT_X_TLS_REQUIRE_CERT", __LINE__);
    // Empty paths are skipped, so the library keeps its own defaults for them.
    const struct {
        const io::Path& path;
        int option;
        const char* text;
    } files[] = {
        {tls.caCertFile, LDAP_OPT_X_TLS_CACERTFILE, "Could not set LDAP_OPT_X_TLS_CACERTFILE"},
        {tls.caCertDir, LDAP_OPT_X_TLS_CACERTDIR, "Could not set LDAP_OPT_X_TLS_CACERTDIR"},
        {tls.certFile, LDAP_OPT_X_TLS_CERTFILE, "Could not set LDAP_OPT_X_TLS_CERTFILE"},
        {tls.keyFile, LDAP_OPT_X_TLS_KEYFILE, "Could not set LDAP_OPT_X_TLS_KEYFILE"},
    };
    for (const auto& file : files) {
        if (!file.path.empty())
            setOption(file.option, file.path.toString().c_str(), file.text, __LINE__);
    }
    // The new context is requested only after every file option is set, so it is built from them;
    // 0 asks for a client-side context.
    const int server = 0;
    setOption(OPTION_TLS_NEWCTX, &server, "Could not set LDAP_OPT_X_TLS_NEWCTX", __LINE__);
    // An ldaps URI needs no StartTLS, since its TLS starts when the library connects.
    if (tls.startTls) {
        const int result = LdapLibrary::instance().ldap_start_tls_s(ldap.get(), nullptr, nullptr);
        if (result != 0)
            failWithCode("Could not start tls", result, __FILE__, __LINE__);
    }
}

void LdapConnection::Implementation::bind(const LdapAuthConfig& auth, const base::Timeout& timeout)
{
    const LdapLibrary& library = LdapLibrary::instance();
    int result = 0;
    switch (auth.method) {
    // BIND_BASIC and BIND_SIMPLE both make a simple bind with user and password, through two
    // different library entry points.
    case BIND_BASIC:
        result = library.ldap_simple_bind_s(ldap.get(), auth.user.c_str(), auth.password.c_str());
        break;
    case BIND_SIMPLE:
        result = library.ldap_bind_s(ldap.get(), auth.user.c_str(), auth.password.c_str(), LDAP_AUTH_SIMPLE);
        break;
    case BIND_SASL: {
        // The library takes its candidate mechanisms as one space-separated list.
        const std::string mechanisms = base::join(auth.mechanisms.begin(), auth.mechanisms.end(), " ");
        // The callback answers from this copy, which outlives the call.
        LdapAuthConfig defaults = auth;
        // LDAP_SASL_QUIET forbids prompting, so every answer comes from tamrix_sasl_interact
        // through the defaults pointer.
        result = library.ldap_sasl_interactive_bind_s(ldap.get(), nullptr, mechanisms.c_str(), nullptr, nullptr,
                                                      LDAP_SASL_QUIET, tamrix_sasl_interact, &defaults);
        break;
    }
    default:
        TAMRIX_FAIL("Unsupported authentication configuration");
    }
    if (result != 0)
        failWithCode("Could not bind to server", result, __FILE__, __LINE__);
    // Searches and fetches keep their own limits: the operation time-out
    // would otherwise cut every wait without one at the connect time-out.
    // A negative time is the library's own "no time-out".
    if (timeout.seconds() > 0.0) {
        timeval unlimited;
        unlimited.tv_sec = -1;
        unlimited.tv_usec = 0;
        setOption(LDAP_OPT_TIMEOUT, &unlimited, "Could not set the operation timeout", __LINE__);
    }
}

void LdapConnection::Implementation::failWithLast(const std::string& text, const char* file, unsigned int line)
{
    int code = 0;
    // If the code cannot be read it stays 0, and the error carries the text alone.
    LdapLibrary::instance().ldap_get_option(ldap.get(), LDAP_OPT_RESULT_CODE, &code);
    failWithCode(text, code, file, line);
}

void LdapConnection::Implementation::decode(LDAPMessage* messages, LdapEntries& entries)
{
    const LdapLibrary& library = LdapLibrary::instance();
    // Only entry messages are visited; references and the final result message are left for fetch
    // to parse.
    for (LDAPMessage* message = library.ldap_first_entry(ldap.get(), messages); message;
         message = library.ldap_next_entry(ldap.get(), message)) {
        const base::SharedPtr<char> dn = hold(library.ldap_get_dn(ldap.get(), message));
        if (dn.empty())
            failWithLast("Error obtaining the dn", __FILE__, __LINE__);
        LdapEntry entry(dn.get());
        BerElement* element = nullptr;
        base::SharedPtr<char> name = hold(library.ldap_first_attribute(ldap.get(), message, &element));
        // The attribute cursor stays valid, and is released only after the loop over this entry's
        // attributes ends.
        const base::SharedPtr<BerElement> heldElement = hold(element);
        while (!name.empty()) {
            LdapAttribute attribute(name.get());
            const base::SharedPtr<berval*> values =
                hold(library.ldap_get_values_len(ldap.get(), message, name.get()));
            // values is null when the library returns no values, giving an attribute with none;
            // otherwise the array ends at a null pointer. bv_len keeps embedded zero bytes.
            for (berval** value = values.get(); value && *value; ++value)
                attribute.add(LdapValue((*value)->bv_val, (*value)->bv_len));
            entry.set(attribute);
            // Reassigning releases the previous name; a null name, after the last attribute, ends
            // the loop.
            name = hold(library.ldap_next_attribute(ldap.get(), message, element));
        }
        // Appended, so entries already in the caller's list stay.
        entries.push_back(entry);
    }
}

LdapConnection::LdapConnection(const LdapConfig& config)
    : m_impl(base::make_shared<Implementation>(config.server, config.tls))
{
    // If the bind throws, m_impl is destroyed and the handle is unbound.
    m_impl->bind(config.auth, config.server.connectTimeout);
}

int LdapConnection::search(const LdapSearch& search)
{
    TAMRIX_ASSERT(!m_impl->ldap.empty());
    // The library takes a null-terminated char* array. The pointers point into search.attributes
    // and stay valid for the call; the cast only satisfies the C signature.
    std::vector<char*> attributes;
    for (const std::string& attribute : search.attributes)
        attributes.push_back(const_cast<char*>(attribute.c_str()));
    attributes.push_back(nullptr);
    timeval tv;
    timeval* limit = optionalTimeval(search.timeout, &tv);
    // Checked before anything is sent: the library takes the limit as int, whose largest value is
    // 2147483647.
    if (search.sizeLimit > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        throw debug::OutOfRangeException("numeric overflow", __FILE__, __LINE__);
    int msgid = 0;
    const int result = LdapLibrary::instance().ldap_search_ext(
        m_impl->ldap.get(), search.base.c_str(), toLibraryScope(search.scope),
        search.filter.empty() ? nullptr : search.filter.c_str(), attributes.data(), search.attributesOnly ? 1 : 0,
        nullptr, nullptr, limit, static_cast<int>(search.sizeLimit), &msgid);
    if (result != 0)
        failWithCode("Search failed", result, __FILE__, __LINE__);
    return msgid;
}

bool LdapConnection::fetch(LdapEntries& entries, int msgid, const base::Timeout& timeout, bool all)
{
    TAMRIX_ASSERT(!m_impl->ldap.empty());
    const LdapLibrary& library = LdapLibrary::instance();
    timeval tv;
    LDAPMessage* chain = nullptr;
    // all=1 waits for the complete result, all=0 returns after one message. ldap_result returns a
    // negative value on error, 0 on time-out and otherwise the received message's type.
    const int received =
        library.ldap_result(m_impl->ldap.get(), msgid, all ? 1 : 0, optionalTimeval(timeout, &tv), &chain);
    // Held before the checks, so the messages are freed whichever exception follows.
    const base::SharedPtr<LDAPMessage> messages = hold(chain);
    if (received < 0)
        failWithCode("Fetch failed", received, __FILE__, __LINE__);
    if (received == 0)
        throw LdapFetchTimedOut(__FILE__, __LINE__);
    TAMRIX_ASSERT(!messages.empty());
    m_impl->decode(messages.get(), entries);

    int code = 0;
    // The final 0 keeps the chain, which messages still owns. If the chain holds no result
    // message, only entries have come and more may follow.
    const int parsed = library.ldap_parse_result(m_impl->ldap.get(), messages.get(), &code, nullptr, nullptr,
                                                 nullptr, nullptr, 0);
    if (parsed == LDAP_NO_RESULTS_RETURNED)
        return true;
    if (parsed != 0)
        failWithCode("Search returned error", parsed, __FILE__, __LINE__);
    // code is the server's own result code for the whole search.
    switch (code) {
    case LDAP_SUCCESS:
        return false;
    case LDAP_TIMELIMIT_EXCEEDED:
        throw LdapSearchTimedOut(__FILE__, __LINE__);
    case LDAP_SIZELIMIT_EXCEEDED:
        throw LdapSearchLimitReached(__FILE__, __LINE__);
    default:
        failWithCode("Search ended with error", code, __FILE__, __LINE__);
    }
}

int LdapConnection::search(const LdapSearch& search, LdapEntries& entries)
{
    // Unlike fetch, this replaces the list rather than appending to it.
    entries.clear();
    const int msgid = this->search(search);
    // With all true fetch returns only after the final result, so its return value is not needed.
    fetch(entries, msgid, search.timeout, true);
    return static_cast<int>(entries.size());
}

void LdapConnection::abandon(int msgid)
{
    TAMRIX_ASSERT(!m_impl->ldap.empty());
    // Only the request is sent; nothing waits for an answer from the server.
    const int result = LdapLibrary::instance().ldap_abandon_ext(m_impl->ldap.get(), msgid, nullptr, nullptr);
    if (result != 0)
        failWithCode("Could not abandon the search", result, __FILE__, __LINE__);
}

} // namespace impl
} // namespace ldap
} // namespace tamrix
