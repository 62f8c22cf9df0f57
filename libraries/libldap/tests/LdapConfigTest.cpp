/*
 * Checks the default values of the server, TLS, auth and search settings, and the strict ordering
 * of these records that lets whole configs serve as keys of an ordered map. The server URI is
 * compared before anything else, with the host compared without regard to case, and the connect
 * time-out breaks ties. TLS fields are compared in the order startTls, CA file, CA directory,
 * certificate, key, requireCert. Auth fields are compared in the order user, password, method,
 * mechanisms. The last test maps enum values to their text forms.
 */
#include "libldap/LdapConfig.h"
#include "libldap/LdapSearch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace ldap {

namespace {

// The default time-out argument keeps a config built here equal to one built with LdapConfig's own
// default.
LdapConfig server(const std::string& uri, double timeout = ldap::LdapServerConfig::DEFAULT_CONNECT_TIMEOUT)
{
    LdapConfig config;
    config.server.uri = net::Uri(uri);
    config.server.connectTimeout = timeout;
    return config;
}

// Exactly one of: a < b, b < a, neither (returned as -1, 1, 0); both at
// once would break every ordered map that uses the records as keys.
template <class T>
int order(const T& a, const T& b)
{
    const bool less = a < b;
    const bool greater = b < a;
    EXPECT_FALSE(less && greater);
    return less ? -1 : greater ? 1 : 0;
}

// An auth config set to SASL with the given mechanism list, all other fields at their defaults.
LdapAuthConfig mechanisms(const LdapAuthConfig::Mechanisms& list)
{
    LdapAuthConfig auth;
    auth.method = ldap::BIND_SASL;
    auth.mechanisms = list;
    return auth;
}

} // namespace

TEST(LdapConfig, Defaults)
{
    const LdapConfig config;
    EXPECT_TRUE(config.server.uri.empty());
    EXPECT_EQ(30.0, config.server.connectTimeout.seconds());
    EXPECT_FALSE(config.tls.startTls);
    EXPECT_TRUE(config.tls.caCertFile.empty());
    EXPECT_TRUE(config.tls.caCertDir.empty());
    EXPECT_TRUE(config.tls.certFile.empty());
    EXPECT_TRUE(config.tls.keyFile.empty());
    EXPECT_EQ(ldap::REQUIRE_CERT_DEMAND, config.tls.requireCert);
    // The numeric value 3 matches the "demand" entry of the Texts table below.
    EXPECT_EQ(3, config.tls.requireCert);
    EXPECT_EQ("", config.auth.user);
    EXPECT_EQ("", config.auth.password);
    EXPECT_EQ(ldap::BIND_BASIC, config.auth.method);
    EXPECT_TRUE(config.auth.mechanisms.empty());
    // A default config neither precedes nor follows another default config.
    EXPECT_EQ(0, order(config, LdapConfig()));

    const ldap::LdapSearch search;
    EXPECT_EQ("", search.base);
    EXPECT_EQ("", search.filter);
    EXPECT_TRUE(search.attributes.empty());
    EXPECT_FALSE(search.attributesOnly);
    EXPECT_EQ(ldap::SCOPE_SUBTREE, search.scope);
    // The value 2 matches the pass-through scope mapping checked in the value tests.
    EXPECT_EQ(2, search.scope);
    EXPECT_EQ(0u, search.sizeLimit);
    EXPECT_EQ(0.0, search.timeout.seconds());
    EXPECT_EQ(0.0, ldap::LdapSearch::DEFAULT_TIMEOUT);
}

TEST(LdapConfig, ServerOrder)
{
    // The URI is the same, so the connect time-out decides: 10 seconds sorts before 30.
    EXPECT_EQ(-1, order(server("ldap://a", 10.0), server("ldap://a", 30.0)));
    // The case of the host does not matter, so both forms are one key.
    EXPECT_EQ(0, order(server("ldap://LDAP.Example.COM:389"), server("ldap://ldap.example.com:389")));
    // A different port and a different scheme each make a separate key.
    EXPECT_NE(0, order(server("ldap://a:389"), server("ldap://a:636")));
    EXPECT_NE(0, order(server("ldap://a"), server("ldaps://a")));

    // The URI decides before anything that follows it, whatever that holds.
    LdapConfig low = server("ldap://a", 60.0);
    low.tls.startTls = true;
    low.tls.requireCert = ldap::REQUIRE_CERT_DEMAND;
    low.auth.user = "\xff";
    LdapConfig high = server("ldap://b", 1.0);
    EXPECT_EQ(-1, order(low, high));

    // Same server, other TLS or bind settings: distinct keys.
    LdapConfig tls = server("ldap://a");
    tls.tls.caCertFile = "/etc/ssl/ca.pem";
    LdapConfig bind = server("ldap://a");
    bind.auth.password = "secret";
    EXPECT_NE(0, order(server("ldap://a"), tls));
    EXPECT_NE(0, order(server("ldap://a"), bind));
    EXPECT_NE(0, order(tls, bind));

    std::map<LdapConfig, int> pool;
    for (const LdapConfig& key : {server("ldap://a"), tls, bind, server("ldap://A"), low, high, bind})
        ++pool[key];
    EXPECT_EQ(5u, pool.size());
    EXPECT_EQ(2, pool[server("ldap://a")]);
    EXPECT_EQ(2, pool[bind]);
}

TEST(LdapConfig, TlsOrder)
{
    const auto tls = [](bool start, const char* caFile, const char* caDir, const char* cert, const char* key,
                        ldap::RequireCert require) {
        ldap::LdapTlsConfig config;
        config.startTls = start;
        config.caCertFile = caFile;
        config.caCertDir = caDir;
        config.certFile = cert;
        config.keyFile = key;
        config.requireCert = require;
        return config;
    };
    const ldap::RequireCert demand = ldap::REQUIRE_CERT_DEMAND, never = ldap::REQUIRE_CERT_NEVER;
    // Each pair: the first is less; a later field never outweighs an earlier one.
    const std::vector<std::pair<ldap::LdapTlsConfig, ldap::LdapTlsConfig>> pairs = {
        {tls(false, "z", "z", "z", "z", demand), tls(true, "", "", "", "", never)},
        {tls(true, "a", "z", "z", "z", demand), tls(true, "b", "", "", "", never)},
        {tls(true, "a", "a", "z", "z", demand), tls(true, "a", "b", "", "", never)},
        {tls(true, "a", "a", "a", "z", demand), tls(true, "a", "a", "b", "", never)},
        {tls(true, "a", "a", "a", "a", demand), tls(true, "a", "a", "a", "b", never)},
        {tls(true, "a", "a", "a", "a", never), tls(true, "a", "a", "a", "a", demand)},
    };
    // The index printed with a failure names the pair that broke.
    for (std::size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(-1, order(pairs[i].first, pairs[i].second)) << i;
    // A doubled slash in a path compares equal to a single one, so these two are one key.
    EXPECT_EQ(0, order(tls(true, "/a//b", "", "", "", never), tls(true, "/a/b", "", "", "", never)));
}

TEST(LdapConfig, AuthOrder)
{
    // Mechanism lists compare element by element, so a list that is a proper prefix of another
    // sorts first, and an empty list sorts before any other.
    EXPECT_EQ(-1, order(mechanisms({"PLAIN"}), mechanisms({"PLAIN", "EXTERNAL"})));
    EXPECT_EQ(-1, order(mechanisms({"DIGEST-MD5"}), mechanisms({"PLAIN"})));
    EXPECT_EQ(-1, order(mechanisms({}), mechanisms({"PLAIN"})));
    // At the second element "B" follows "A", so the longer list still sorts first.
    EXPECT_EQ(1, order(mechanisms({"PLAIN", "B"}), mechanisms({"PLAIN", "A", "Z"})));
    EXPECT_EQ(0, order(mechanisms({"GSSAPI"}), mechanisms({"GSSAPI"})));

    LdapAuthConfig a, b;
    a.user = "cn=a";
    b.user = "cn=a,dc=x";
    EXPECT_EQ(-1, order(a, b)) << "a proper prefix first";
    // Bytes compare unsigned: 0xe9 (Latin-1 e acute) after ASCII.
    a.user = "\xe9";
    b.user = "z";
    EXPECT_EQ(1, order(a, b));
    a.user = b.user = "cn=x";
    a.password = "b";
    b.password = "a";
    b.method = ldap::BIND_SASL;
    EXPECT_EQ(1, order(a, b)) << "password before method";
    a.password = b.password;
    a.mechanisms = {"Z"};
    EXPECT_EQ(-1, order(a, b)) << "method before mechanisms";
}

TEST(LdapConfig, Texts)
{
    // Each known value has its text, and out-of-range values such as 7 and -1 give "".
    const std::pair<std::int32_t, const char*> requireCerts[] = {
        {0, "never"}, {1, "allow"}, {2, "try"}, {3, "demand"}, {7, ""}, {-1, ""}};
    for (const auto& c : requireCerts)
        EXPECT_EQ(c.second, ldap::toString(static_cast<ldap::RequireCert>(c.first))) << c.first;
    // Bind method 5 is outside the enum and gives "".
    const std::pair<std::int32_t, const char*> methods[] = {{0, "basic"}, {1, "simple"}, {2, "sasl"}, {5, ""}};
    for (const auto& c : methods)
        EXPECT_EQ(c.second, ldap::toString(static_cast<ldap::BindMethod>(c.first))) << c.first;
}

} // namespace ldap
} // namespace tamrix
