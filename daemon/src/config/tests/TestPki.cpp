/*
 * Builds the test certificates once: instance() keeps a function-local static, so the constructor
 * runs at first use and later callers share it. The constructor runs openssl steps in a fixed
 * order through run(), which records the output of a failing step in m_failure. Each authority is
 * made before the client it signs, and the hashed directory is filled only after every file
 * exists.
 */
#include "TestPki.h"

#include "libbase/tests/support/ChildProcess.h"

#include <sys/stat.h>

namespace tamrix {
namespace sorvane {
namespace config {
namespace test {

namespace {

// The time limit given to each openssl command.
const double COMMAND_SECONDS = 60.0;

} // namespace

const TestPki& TestPki::instance()
{
    static const TestPki pki;
    return pki;
}

TestPki::TestPki() : m_dir("sorvane-config-pki")
{
    // Extension file that client() passes when signing: the certificate is no CA and may serve for
    // client and server authentication.
    m_dir.write("client.ext", "basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth,serverAuth\n");
    // The && chain stops at the first failing step, whose message run() has already stored.
    if (!(authority("a-ca", "Sorvane Test A") && client("a-client", "client.a.example", "a-ca") &&
          authority("b-ca", "Sorvane Test B") && client("b-client", "client.b.example", "b-ca") &&
          run("server", {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                         "-nodes", "-keyout", path("server.key"), "-out", path("server.pem"), "-days", "3650",
                         "-subj", "/CN=mx.example.org"}) &&
          run("foreign key", {"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                              "-out", path("foreign.key")})))
        return;
    // mkdir does not go through run(), so it sets its own failure message.
    if (::mkdir(path("hashed").c_str(), 0700) != 0) {
        m_failure = "cannot make " + path("hashed");
        return;
    }
    // Only the B authority goes into the hashed directory; rehash then adds the hash-named entries
    // that a directory lookup needs.
    m_dir.write("hashed/b-ca.pem", m_dir.read("b-ca.pem"));
    run("rehash", {"openssl", "rehash", path("hashed")});
}

bool TestPki::run(const std::string& step, const std::vector<std::string>& argv)
{
    // The command gets empty input; a nonzero status counts as failure, and the output becomes the
    // message.
    const tamrix::test::CommandResult result = tamrix::test::runCommand(argv, std::string(), COMMAND_SECONDS);
    if (result.status != 0)
        m_failure = "openssl (" + step + ") failed: " + result.output;
    return result.status == 0;
}

bool TestPki::authority(const std::string& name, const std::string& commonName)
{
    // Self-signed EC P-256 certificate with an unencrypted key (-nodes), marked critical as a CA
    // allowed to sign certificates and CRLs.
    return run(name, {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                      "-keyout", path(name + ".key"), "-out", path(name + ".pem"), "-days", "3650", "-subj",
                      "/CN=" + commonName, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                      "keyUsage=critical,keyCertSign,cRLSign"});
}

bool TestPki::client(const std::string& name, const std::string& commonName, const std::string& authority)
{
    // Two steps under the same label: a key with its signing request, then the authority's
    // certificate and key sign the request with fixed serial 2 and the extension file.
    return run(name, {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                      path(name + ".key"), "-out", path(name + ".csr"), "-subj", "/CN=" + commonName}) &&
           run(name, {"openssl", "x509", "-req", "-in", path(name + ".csr"), "-CA", path(authority + ".pem"),
                      "-CAkey", path(authority + ".key"), "-set_serial", "2", "-days", "3650", "-extfile",
                      path("client.ext"), "-out", path(name + ".pem")});
}

} // namespace test
} // namespace config
} // namespace sorvane
} // namespace tamrix
