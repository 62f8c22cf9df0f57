// The last listener of every connection: it takes the mail. At DATA it opens
// a spool device and writes the Received field (none with an empty
// template), appends every chunk, and at the end of data hands envelope and
// device to the arbiter, waiting on the connection's fiber for its status:
// 0 accepted (250), 1 rejected (550), 2 temporary (450) and 3 permanent
// (550) error, the last two keeping the device until the next DATA, RSET
// or the connection's end. It refuses nothing before the end of data.
//
// What the arbiter throws (a full queue, shutdown) and spool write failures
// pass to the engine, which ends the session with its local-error reply; a
// status outside 0 to 3 is a programming error. A template with a "%" not
// followed by "(" or a "%(" without ")" fails at DATA.
#pragma once

#include "libbase/SharedPtr.h"
#include "smtpin/EventListener.h"

#include <string>

namespace tamrix {
namespace io {
class SpoolDevice;
class Spooler;
} // namespace io

namespace sorvane {
namespace arbiter {
class ArbiterProxy;
}

namespace smtpin {

class DataCollector : public EventListener {
public:
    DataCollector(io::Spooler& spooler, arbiter::ArbiterProxy& arbiter, const std::string& receivedHeader,
                  const std::string& hostName);
    ~DataCollector() override;

    // Releases the mail device, as reset does.
    void clear();

    // smtp::SmtpEventListener
    unsigned int data(smtp::SmtpResponse& response) override;
    unsigned int chunk(smtp::SmtpResponse& response, const void* bytes, unsigned long count) override;
    unsigned int endofdata(smtp::SmtpResponse& response) override;
    unsigned int abortdata(smtp::SmtpResponse& response) override;
    unsigned int reset(smtp::SmtpResponse& response) override;

private:
    io::Spooler& m_spooler;
    arbiter::ArbiterProxy& m_arbiter;
    const std::string m_receivedHeader;
    const std::string m_hostName;
    base::SharedPtr<io::SpoolDevice> m_mailDevice;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
