// Runs a check in a child process that has a network namespace of its own
// with only the loopback interface, brought up: whatever the check sends
// cannot leave the machine, so broadcasts and name-service queries are safe
// to make there. The check returns an empty text when it passed, else what
// went wrong; an exception it throws counts as a failure. The child is
// killed after the time limit.
#pragma once

#include <functional>
#include <string>

namespace tamrix {
namespace test {

enum NamespaceOutcome {
    NAMESPACE_PASSED,
    NAMESPACE_FAILED,
    // The system refused a new network namespace: the caller skips.
    NAMESPACE_UNAVAILABLE
};

NamespaceOutcome runInNetworkNamespace(const std::function<std::string()>& check, std::string* failure,
                                       int timeLimitSeconds = 20);

// As runInNetworkNamespace, with a second network on the loopback for
// broadcasts: 192.0.2.1/24 with broadcast 192.0.2.255, and a route for the
// limited broadcast 255.255.255.255. Failing to add them fails the check.
NamespaceOutcome runInBroadcastNetwork(const std::function<std::string()>& check, std::string* failure,
                                       int timeLimitSeconds = 60);

} // namespace test
} // namespace tamrix
