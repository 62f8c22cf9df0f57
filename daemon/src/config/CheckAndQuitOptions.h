// The "Checking options (program exits after output)" group of the command
// line: --test-config, --test-svdbs, --test-relays, --test-tls and
// --test-guardline. Given the parser to register on; evaluate() runs every
// check given, in the order classification servers, relays, TLS, guardline,
// and tells whether any ran and whether everything they tested passed.
// --test-config alone prints "The configuration is valid." (validation has
// passed to get there); beside a check it adds nothing. A check that stops
// with an error has it written to standard error, counts as failed, and
// the checks after it still run.
#pragma once

#include "libutil/BoolOption.h"

namespace tamrix {
namespace util {
class Getopt;
}
namespace sorvane {
namespace config {

class Config;

// What evaluate() did; the caller runs the daemon only after NO_CHECK.
enum class CheckOutcome {
    // No checking option given: the daemon is to run.
    NO_CHECK,
    // The check ran and everything it tested passed: the process ends
    // with status 0.
    CHECK_PASSED,
    // The check ran and something it tested failed (its lines say what):
    // the process ends with a failure status.
    CHECK_FAILED,
};

class CheckAndQuitOptions {
public:
    explicit CheckAndQuitOptions(util::Getopt& getopt);
    CheckAndQuitOptions(const CheckAndQuitOptions&) = delete;
    CheckAndQuitOptions& operator=(const CheckAndQuitOptions&) = delete;

    CheckOutcome evaluate(const Config& config) const;

private:
    util::BoolOption m_config;
    util::BoolOption m_svdbs;
    util::BoolOption m_relays;
    util::BoolOption m_tls;
    util::BoolOption m_guardline;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
