/*
 * Tests CertificateStore: verify is checked against expected results and against the openssl
 * verify command. Further tests cover loading from strings, files and hashed directories, and the
 * errors for empty or missing input. The fixture builds one small PKI per suite and writes each
 * certificate as PEM into a temporary directory, keeping the text by name. Intermediates always
 * come in the chain being verified.
 */
#include "libssl/CertificateStore.h"
#include "libssl/Certificate.h"
#include "libssl/TlsError.h"

#include "libio/IoException.h"

#include "TestPki.h"
#include "libbase/tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <list>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace tamrix {
namespace ssl {
namespace {

using tamrix::test::CommandResult;
using tamrix::test::runCommand;
using test::TempDir;

// The number of intermediates, ca0 to ca10; the deepest chain tested uses ca0 to ca8.
const int CA_COUNT = 11;

// A root, a line of intermediates below it (intermediate[k] is k + 1 levels
// below the root), leaves below several of them, and a foreign root.
class CertificateStoreTest : public ::testing::Test {
protected:
    // Runs once for the whole suite; the objects live behind raw pointers until TearDownTestSuite
    // frees them, and the single key s_key is passed to every issue call.
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        s_key = test::generateKey().release();
        s_pem = new std::map<std::string, std::string>;
        test::X509Ptr root = test::issue(test::caRequest("Test Root", "10"), s_key, nullptr, nullptr);
        add("root", root.get());
        // A copy, because issuer owns what it holds and is replaced by each new intermediate,
        // while root is still needed below for rootServer and expired.
        test::X509Ptr issuer(X509_dup(root.get()));
        for (int k = 0; k < CA_COUNT; ++k) {
            test::X509Ptr ca = test::issue(test::caRequest("Intermediate " + std::to_string(k), "2" + std::to_string(k)),
                                           s_key, issuer.get(), s_key);
            add("ca" + std::to_string(k), ca.get());
            // Each intermediate issues one leaf per usage, named after it, such as serverAuth0 and
            // clientAuth0 under ca0.
            for (const char* usage : {"serverAuth", "clientAuth"}) {
                const std::string name = std::string(usage) + std::to_string(k);
                add(name, test::issue(test::leafRequest(name, "3" + std::to_string(k), usage), s_key, ca.get(), s_key).get());
            }
            // The next intermediate is issued by this one, so ca0 hangs under the root and ca3
            // under ca2.
            issuer = std::move(ca);
        }
        add("rootServer", test::issue(test::leafRequest("rootServer", "40", "serverAuth"), s_key, root.get(), s_key).get());
        test::CertificateRequest expired = test::leafRequest("expired", "41", "serverAuth");
        // A validity end already past, so this leaf fails on time alone.
        expired.notAfter = "20210101000000Z";
        add("expired", test::issue(expired, s_key, root.get(), s_key).get());
        test::X509Ptr foreign = test::issue(test::caRequest("Foreign Root", "50"), s_key, nullptr, nullptr);
        add("foreign", foreign.get());
        add("foreignServer", test::issue(test::leafRequest("foreignServer", "51", "serverAuth"), s_key, foreign.get(), s_key).get());
    }
    static void TearDownTestSuite()
    {
        EVP_PKEY_free(s_key);
        delete s_pem;
        delete s_dir;
    }

    // Keeps the PEM text under name and writes it to name.pem, so each certificate can be reached
    // both as a string and as a file.
    static void add(const std::string& name, X509* x509)
    {
        (*s_pem)[name] = test::toPem(x509);
        s_dir->write(name + ".pem", (*s_pem)[name]);
    }
    static const std::string& pem(const std::string& name) { return s_pem->at(name); }
    static std::string file(const std::string& name) { return s_dir->path(name + ".pem"); }
    static Certificate certificate(const std::string& name) { return Certificate(pem(name)); }

    static TempDir* s_dir;
    static EVP_PKEY* s_key;
    static std::map<std::string, std::string>* s_pem;
};

TempDir* CertificateStoreTest::s_dir = nullptr;
EVP_PKEY* CertificateStoreTest::s_key = nullptr;
std::map<std::string, std::string>* CertificateStoreTest::s_pem = nullptr;

TEST_F(CertificateStoreTest, VerifyAgreesWithOpenSslVerify)
{
    // Each case gives the leaf, the intermediates sent with it in that order, the role the leaf
    // must serve, the depth limit and the expected outcome.
    const struct {
        const char* leaf;
        std::vector<std::string> intermediates;
        TlsParty party;
        unsigned int depth;
        bool expected;
    } cases[] = {
        {"serverAuth0", {"ca0"}, TLS_SERVER, 9, true},
        {"serverAuth0", {"ca0"}, TLS_CLIENT, 9, false},
        {"clientAuth0", {"ca0"}, TLS_CLIENT, 9, true},
        {"clientAuth0", {"ca0"}, TLS_SERVER, 9, false},
        {"serverAuth0", {}, TLS_SERVER, 9, false},
        {"rootServer", {}, TLS_SERVER, 9, true},
        {"serverAuth3", {"ca1", "ca3", "ca0", "ca2"}, TLS_SERVER, 9, true},
        {"clientAuth3", {"ca2", "ca0", "ca3", "ca1"}, TLS_CLIENT, 9, true},
        {"serverAuth3", {"ca1", "ca3", "ca0"}, TLS_SERVER, 9, false},
        // Nine CA certificates above the leaf pass depth 9, ten do not.
        {"serverAuth7", {"ca0", "ca1", "ca2", "ca3", "ca4", "ca5", "ca6", "ca7"}, TLS_SERVER, 9, true},
        {"serverAuth8", {"ca0", "ca1", "ca2", "ca3", "ca4", "ca5", "ca6", "ca7", "ca8"}, TLS_SERVER, 9, false},
        {"serverAuth8", {"ca8", "ca7", "ca6", "ca5", "ca4", "ca3", "ca2", "ca1", "ca0"}, TLS_SERVER, 10, true},
        {"serverAuth0", {"ca0"}, TLS_SERVER, 2, true},
        {"serverAuth1", {"ca0", "ca1"}, TLS_SERVER, 2, false},
        {"serverAuth1", {"ca0", "ca1"}, TLS_SERVER, 3, true},
        {"expired", {}, TLS_SERVER, 9, false},
        {"foreignServer", {}, TLS_SERVER, 9, false},
        {"foreignServer", {"foreign"}, TLS_SERVER, 9, false},
        {"root", {}, TLS_SERVER, 9, false},
        {"ca0", {}, TLS_CLIENT, 9, false},
    };
    // Only the root is trusted; the foreign root stays untrusted even when sent in the chain, so
    // foreignServer fails either way.
    CertificateStore store;
    store.loadFile(io::Path(file("root")));
    for (const auto& c : cases) {
        // The chain starts with the leaf and the intermediates follow in the case's order, which
        // the shuffled cases show does not matter.
        std::list<Certificate> chain(1, certificate(c.leaf));
        std::string untrusted;
        for (const std::string& name : c.intermediates) {
            chain.push_back(certificate(name));
            // The same intermediates joined into one PEM text for openssl's -untrusted file.
            untrusted += pem(name);
        }
        const std::string label = std::string(c.leaf) + (c.party == TLS_SERVER ? " server" : " client") +
                                  " depth " + std::to_string(c.depth) + " with " +
                                  std::to_string(c.intermediates.size()) + " intermediates";
        const bool verified = store.verify(chain, c.party, c.depth);
        EXPECT_EQ(c.expected, verified) << label;

        // openssl verify counts the intermediates only: one less than the
        // CA certificates above the leaf.
        std::vector<std::string> command = {"openssl", "verify", "-CAfile", file("root"), "-purpose",
                                            c.party == TLS_SERVER ? "sslserver" : "sslclient",
                                            "-verify_depth", std::to_string(c.depth - 1)};
        if (!untrusted.empty()) {
            command.push_back("-untrusted");
            // write returns the file's path; the file is rewritten for each case that has
            // intermediates and left out for the others.
            command.push_back(s_dir->write("untrusted.pem", untrusted));
        }
        command.push_back(file(c.leaf));
        const CommandResult result = runCommand(command);
        // Both checks run for every case, so a disagreement with openssl shows under the case's
        // label together with its output.
        EXPECT_EQ(verified, result.status == 0) << label << ": " << result.output;
    }
}

// An empty chain throws instead of returning false; a single certificate issued straight by the
// trusted root verifies through the one-certificate overload.
TEST_F(CertificateStoreTest, VerifyOfNothingThrows)
{
    CertificateStore store;
    try {
        store.verify(std::list<Certificate>(), TLS_SERVER, 9);
        FAIL() << "empty chain verified";
    } catch (const TlsError& e) {
        EXPECT_EQ("empty certificate chain", e.message());
    }
    store.loadString(pem("root"));
    EXPECT_TRUE(store.verify(certificate("rootServer"), TLS_SERVER, 9));
}

// loadString adds certificates in order until it meets one the store already holds.
TEST_F(CertificateStoreTest, LoadStringStopsAtACertificateItHolds)
{
    {
        // Second already held: only the first is added.
        CertificateStore store;
        store.loadString(pem("foreign"));
        // root is added, foreign, already held, stops the load, and ca0 after it is not added.
        store.loadString(pem("root") + pem("foreign") + pem("ca0"));
        EXPECT_TRUE(store.verify(certificate("rootServer"), TLS_SERVER, 9));
        EXPECT_TRUE(store.verify(certificate("foreignServer"), TLS_SERVER, 9));
        EXPECT_FALSE(store.verify(certificate("serverAuth1"), TLS_SERVER, 9));
        // First already held: nothing is added, and that is an error.
        EXPECT_THROW(store.loadString(pem("root") + pem("ca0")), TlsError);
        EXPECT_FALSE(store.verify(certificate("serverAuth1"), TLS_SERVER, 9));
    }
    {
        CertificateStore store;
        // A NUL byte ends the text that is read: root before it is added, foreign after it is not.
        store.loadString(pem("root") + std::string(1, '\0') + pem("foreign"));
        EXPECT_TRUE(store.verify(certificate("rootServer"), TLS_SERVER, 9));
        EXPECT_FALSE(store.verify(certificate("foreignServer"), TLS_SERVER, 9));
        // Text without any certificate, empty text included, throws.
        EXPECT_THROW(store.loadString("no certificate"), TlsError);
        EXPECT_THROW(store.loadString(std::string()), TlsError);
    }
}

// Loading the same two-certificate file twice is accepted; a file without a certificate throws
// TlsError.
TEST_F(CertificateStoreTest, FilesAndHashedDirectories)
{
    CertificateStore store;
    store.loadFile(io::Path(s_dir->write("two.pem", pem("root") + pem("foreign"))));
    store.loadFile(io::Path(file("two")));
    EXPECT_TRUE(store.verify(certificate("rootServer"), TLS_SERVER, 9));
    EXPECT_TRUE(store.verify(certificate("foreignServer"), TLS_SERVER, 9));
    EXPECT_THROW(store.loadFile(io::Path(s_dir->write("none.pem", "nothing"))), TlsError);

    TempDir hashed;
    hashed.write("root.pem", pem("root"));
    // openssl rehash adds the hash-named links that the directory lookup needs.
    const CommandResult rehash = runCommand({"openssl", "rehash", hashed.path()});
    ASSERT_EQ(0, rehash.status) << rehash.output;
    CertificateStore fromDirectory;
    fromDirectory.loadDirectory(io::Path(hashed.path()));
    fromDirectory.loadDirectory(io::Path(hashed.path()));
    EXPECT_TRUE(fromDirectory.verify(certificate("rootServer"), TLS_SERVER, 9));
    // The intermediates come with the chain; only the root is found in the directory.
    EXPECT_TRUE(fromDirectory.verify(std::list<Certificate>{certificate("serverAuth1"), certificate("ca0"),
                                                             certificate("ca1")},
                                     TLS_SERVER, 9));
    EXPECT_FALSE(fromDirectory.verify(certificate("foreignServer"), TLS_SERVER, 9));
    // Read on demand: a certificate hashed in later is found.
    hashed.write("foreign.pem", pem("foreign"));
    ASSERT_EQ(0, runCommand({"openssl", "rehash", hashed.path()}).status);
    EXPECT_TRUE(fromDirectory.verify(certificate("foreignServer"), TLS_SERVER, 9));
}

// Missing files and directories throw io::IoException naming the path, not TlsError.
TEST_F(CertificateStoreTest, MissingPathsNameThePath)
{
    CertificateStore store;
    const std::string missing = s_dir->path("nowhere");
    try {
        store.loadFile(io::Path(missing));
        FAIL() << "missing file loaded";
    } catch (const io::IoException& e) {
        EXPECT_EQ("invalid path to certificate file `" + missing + "'", e.message());
    }
    try {
        store.loadDirectory(io::Path(missing));
        FAIL() << "missing directory loaded";
    } catch (const io::IoException& e) {
        EXPECT_EQ("invalid path to certificate directory `" + missing + "'", e.message());
    }
}

} // namespace
} // namespace ssl
} // namespace tamrix
