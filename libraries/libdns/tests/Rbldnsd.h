// rbldnsd (/usr/sbin/rbldnsd) as the DNS blacklist server of a test:
// started in the foreground on 127.0.0.1 at a free port (UDP) with one
// ip4set data file per zone, written from the texts the test gives, and
// every question logged to a file, which queries() counts. Run as root, it
// serves as the user nobody (it refuses to run as root), so its files lie
// in a directory that user can read. Stopped when the object goes. When
// the program is missing or does not start, started() is false and
// failure() says why, so that the test can skip.
#pragma once

#include "libbase/UniquePtr.h"
#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace dns {
namespace test {

class Rbldnsd {
public:
    // Pairs of zone and ip4set data; a zone named twice has both data sets.
    explicit Rbldnsd(const std::vector<std::pair<std::string, std::string>>& zones);
    ~Rbldnsd();
    Rbldnsd(const Rbldnsd&) = delete;
    Rbldnsd& operator=(const Rbldnsd&) = delete;

    bool started() const { return m_port != 0; }
    const std::string& failure() const { return m_failure; }
    std::uint16_t port() const { return m_port; }

    // The questions for the name (any type) logged so far, counted once a
    // marker question sent after them has been answered and logged.
    int queries(const std::string& name);

private:
    base::test::TempDir m_dir;
    base::UniquePtr<tamrix::test::ChildProcess> m_child;
    std::uint16_t m_port;
    std::string m_failure;
    std::string m_log;
    std::string m_markerZone;
    int m_markers;
};

} // namespace test
} // namespace dns
} // namespace tamrix
