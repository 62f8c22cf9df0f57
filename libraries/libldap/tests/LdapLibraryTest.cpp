/*
 * Checks how the LDAP library is loaded, and the SASL interaction callback. setupLdapLibrary loads
 * a shared library by path, or by the default name for an empty path, and instance() fails until a
 * library has been installed. A library that lacks a needed function is refused as a whole. Once a
 * library is installed, later set-up calls leave it in place. The callback answers SASL prompts
 * from an LdapAuthConfig.
 */
#include "libldap/LdapAuthConfig.h"
#include "libldap/LdapError.h"
#include "libldap/LdapLibrary.h"
#include "libldap/posix/LdapLibrary.h"

#include <gtest/gtest.h>

#include <sasl/sasl.h>

#include <cstdlib>
#include <string>

namespace tamrix {
namespace ldap {

using impl::LdapLibrary;

namespace {

// The message thrown by instance(), or "" when a library is installed.
std::string instanceFailure()
{
    try {
        LdapLibrary::instance();
    } catch (const debug::Exception& e) {
        return e.message();
    }
    return "";
}

// The library is loaded once per process, so the loading rules are checked
// in a fresh copy of the test binary whatever ran before.
void inFreshProcess(void (*checks)())
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the checks recorded no failure, and the empty pattern accepts
    // any output.
    EXPECT_EXIT(
        {
            checks();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

TEST(LdapLibrary, MissingFunctionRefusesTheWholeLibrary)
{
    inFreshProcess([] {
        try {
            // The stub lacks ldap_start_tls_s, and the error names that function.
            ldap::setupLdapLibrary(io::Path(TAMRIX_LDAP_TEST_STUB));
            ADD_FAILURE() << "the stub was accepted";
        } catch (const ldap::LdapLibraryError& e) {
            EXPECT_NE(std::string::npos, e.message().find("'ldap_start_tls_s'")) << e.message();
        }
        EXPECT_EQ("Ldap library not initialized.", instanceFailure());

        // A failed set-up installs nothing, so the next one loads.
        ldap::setupLdapLibrary(io::Path());
        EXPECT_EQ("", instanceFailure());
    });
}

TEST(LdapLibrary, LoadsOnceByDefaultName)
{
    inFreshProcess([] {
        try {
            ldap::setupLdapLibrary(io::Path("/nonexistent/libldap.so"));
            ADD_FAILURE() << "a missing library was accepted";
        } catch (const ldap::LdapLibraryError& e) {
            EXPECT_NE(std::string::npos, e.message().find("/nonexistent/libldap.so")) << e.message();
        }
        ldap::setupLdapLibrary(io::Path());
        const LdapLibrary* first = &LdapLibrary::instance();
        // A non-empty function slot shows that the library loaded by the default name was bound.
        EXPECT_FALSE(first->ldap_start_tls_s.empty());
        // Another path, even one that cannot be loaded, changes nothing.
        ldap::setupLdapLibrary(io::Path(TAMRIX_LDAP_TEST_STUB));
        ldap::setupLdapLibrary(io::Path("/nonexistent/libldap.so"));
        EXPECT_EQ(first, &LdapLibrary::instance());
    });
}

TEST(LdapLibrary, SaslInteraction)
{
    ldap::LdapAuthConfig auth;
    auth.user = "alice";
    auth.password = "secret";
    sasl_interact_t interactions[] = {
        {SASL_CB_AUTHNAME, nullptr, nullptr, "proposed", nullptr, 0},
        {SASL_CB_PASS, nullptr, nullptr, nullptr, nullptr, 0},
        {SASL_CB_USER, nullptr, nullptr, "authz", nullptr, 0},
        {SASL_CB_GETREALM, nullptr, nullptr, nullptr, nullptr, 99},
        {SASL_CB_LIST_END, nullptr, nullptr, nullptr, nullptr, 0},
    };
    // Returns 0 when every prompt is handled: AUTHNAME gets the user, PASS gets the password, USER
    // keeps its default "authz", and GETREALM is left with no result and a length of 0.
    EXPECT_EQ(0, tamrix_sasl_interact(nullptr, 0, &auth, interactions));
    // The result points at the config's own strings, so auth must stay alive while the results are
    // used.
    EXPECT_EQ(auth.user.c_str(), interactions[0].result);
    EXPECT_EQ(5u, interactions[0].len);
    EXPECT_EQ(auth.password.c_str(), interactions[1].result);
    EXPECT_EQ(6u, interactions[1].len);
    EXPECT_STREQ("authz", static_cast<const char*>(interactions[2].result));
    EXPECT_EQ(5u, interactions[2].len);
    EXPECT_EQ(nullptr, interactions[3].result);
    EXPECT_EQ(0u, interactions[3].len);

    ldap::LdapAuthConfig empty;
    sasl_interact_t password[] = {
        {SASL_CB_PASS, nullptr, nullptr, nullptr, nullptr, 7},
        {SASL_CB_LIST_END, nullptr, nullptr, nullptr, nullptr, 0},
    };
    // A default auth has an empty password, so the answer is "" with length 0, replacing the 7.
    EXPECT_EQ(0, tamrix_sasl_interact(nullptr, 0, &empty, password));
    EXPECT_STREQ("", static_cast<const char*>(password[0].result));
    EXPECT_EQ(0u, password[0].len);

    sasl_interact_t echo[] = {
        {SASL_CB_AUTHNAME, nullptr, nullptr, nullptr, nullptr, 0},
        {SASL_CB_ECHOPROMPT, nullptr, nullptr, nullptr, nullptr, 0},
        {SASL_CB_LIST_END, nullptr, nullptr, nullptr, nullptr, 0},
    };
    // An unhandled prompt such as ECHOPROMPT gives -1, and so does a null config or a null prompt
    // list.
    EXPECT_EQ(-1, tamrix_sasl_interact(nullptr, 0, &auth, echo));
    EXPECT_EQ(-1, tamrix_sasl_interact(nullptr, 0, nullptr, password));
    EXPECT_EQ(-1, tamrix_sasl_interact(nullptr, 0, &auth, nullptr));
}

} // namespace ldap
} // namespace tamrix
