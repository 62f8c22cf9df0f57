#include "libldap/tests/support/SlapdSuiteTest.h"

#include "libio/Path.h"
#include "libldap/LdapLibrary.h"

#include <memory>
#include <stdexcept>

namespace tamrix {
namespace test {

namespace {

// The running suite's server; suites run one after the other.
std::unique_ptr<SlapdServer> l_suiteServer;

} // namespace

void SlapdSuiteTest::startServer(unsigned sizeLimit, bool referral)
{
    ldap::setupLdapLibrary(io::Path());
    l_suiteServer.reset();
    l_suiteServer.reset(new SlapdServer(sizeLimit, referral));
}

void SlapdSuiteTest::TearDownTestSuite()
{
    l_suiteServer.reset();
}

SlapdServer& SlapdSuiteTest::server()
{
    if (!l_suiteServer)
        throw std::runtime_error("no slapd for this suite");
    return *l_suiteServer;
}

} // namespace test
} // namespace tamrix
