/*
 * Writes the fake server's keys as files once per binary, at the first call to instance(). The
 * client key is written as DER and converted to PEM under keys/, and the server's public half is
 * taken from its private file. The first shell command that fails stops the rest and names itself
 * in m_failure. clientKey() and serverKey() return the bytes from TestKeys, not from these files.
 */
#include "TestSvdbKeys.h"

#include "libsvproto/tests/FakeSvdbServer.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace test {

using svproto::test::TestKeys;

const TestSvdbKeys& TestSvdbKeys::instance()
{
    static const TestSvdbKeys keys;
    return keys;
}

TestSvdbKeys::TestSvdbKeys() : m_dir("sorvane-svdb-keys")
{
    const TestKeys& keys = TestKeys::instance();
    // Without the server keys there is nothing to convert, so their failure becomes this one.
    if (!keys.ok()) {
        m_failure = keys.failure();
        return;
    }
    m_dir.write("client.der", keys.clientConfig().clientKey);
    const std::string commands[] = {
        "mkdir keys",
        "openssl rsa -inform DER -in client.der -out keys/client.pem",
        "openssl rsa -in '" + keys.serverPrivateFile() + "' -pubout -out keys/server-public.pem",
    };
    for (const std::string& command : commands) {
        // Output is discarded, so only the exit status decides.
        if (m_dir.run(command + " >/dev/null 2>&1") != 0) {
            m_failure = "failed: " + command;
            return;
        }
    }
}

std::string TestSvdbKeys::clientKey() const
{
    return TestKeys::instance().clientConfig().clientKey;
}

std::string TestSvdbKeys::serverKey() const
{
    return TestKeys::instance().clientConfig().serverKey;
}

} // namespace test
} // namespace config
} // namespace sorvane
} // namespace tamrix
