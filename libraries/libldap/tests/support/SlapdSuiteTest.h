// The fixture of tests that share one SlapdServer per test suite: the
// client library is set up and the server started before the suite's
// first test and stopped after its last. A suite that wants another
// server hides SetUpTestSuite and calls startServer with its options.
#pragma once

#include "libldap/tests/support/SlapdServer.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace test {

class SlapdSuiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startServer(0, false); }
    static void TearDownTestSuite();

    static void startServer(unsigned sizeLimit, bool referral);
    static SlapdServer& server();

};

} // namespace test
} // namespace tamrix
