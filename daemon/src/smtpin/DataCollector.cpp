/*
 * One spool device per transaction is held in m_mailDevice. data() replaces it with a fresh device
 * from the spooler, chunk() appends to it, endofdata() hands it to the arbiter, and abortdata(),
 * reset() and clear() drop it. A Received line expanded from the template is the first thing
 * written to a new device. After endofdata, the arbiter's status decides whether the device is
 * kept.
 */
#include "smtpin/DataCollector.h"

#include "arbiter/ArbiterProxy.h"
#include "common/Logging.h"
#include "common/Product.h"
#include "libbase/Bindings.h"
#include "libbase/DateTime.h"
#include "libbase/Timestamp.h"
#include "libbase/Timezone.h"
#include "libdebug/Assert.h"
#include "libio/Copy.h"
#include "libio/SpoolDevice.h"
#include "libio/Spooler.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpVariables.h"
#include "smtpin/ReceivedHeader.h"
#include "smtpin/SmtpMessages.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

DataCollector::DataCollector(io::Spooler& spooler, arbiter::ArbiterProxy& arbiter,
                             const std::string& receivedHeader, const std::string& hostName)
    : m_spooler(spooler), m_arbiter(arbiter), m_receivedHeader(receivedHeader), m_hostName(hostName)
{
}

DataCollector::~DataCollector() = default;

void DataCollector::clear()
{
    m_mailDevice.reset();
}

unsigned int DataCollector::data(smtp::SmtpResponse&)
{
    // Assigning a new device drops any device kept after an earlier error status.
    m_mailDevice = m_spooler.spool();
    if (m_receivedHeader.empty())
        return 0;
    base::Bindings bindings;
    // Without an envelope, the template sees only the version, host name and date set below.
    if (envelope())
        bindings = ReceivedHeader::bindings(*envelope());
    bindings.set(common::VAR_GENERAL_VERSION, common::SORVANE_VERSION);
    bindings.set(smtp::variables::VAR_SMTP_DOMAIN, m_hostName);
    // Local time with a numeric zone offset, in the day-name, day, month-name, year layout of mail
    // date fields.
    bindings.set("date", base::Timestamp::now()
                             .toDateTime(base::Timezone(base::Timezone::LOCAL))
                             .format("%a, %d %b %Y %H:%M:%S %z"));
    // The header line ends in CRLF, like the mail's own lines.
    const std::string line = "Received: " + ReceivedHeader(m_receivedHeader).expand(bindings) + "\r\n";
    io::copy(line.data(), line.size(), *m_mailDevice);
    return 0;
}

unsigned int DataCollector::chunk(smtp::SmtpResponse&, const void* bytes, unsigned long count)
{
    TAMRIX_ASSERT(!m_mailDevice.empty());
    io::copy(bytes, count, *m_mailDevice);
    return 0;
}

unsigned int DataCollector::endofdata(smtp::SmtpResponse& response)
{
    TAMRIX_ASSERT(!m_mailDevice.empty());
    TAMRIX_ASSERT(envelope() != nullptr);
    switch (m_arbiter.process(*envelope(), *m_mailDevice, response)) {
    case arbiter::ACCEPT:
        setReply(response, SMTP_MSG_ENDOFDATA_ACCEPT);
        m_mailDevice.reset();
        // ACCEPT and REJECT both return 0 and release the device; the reply set on the response
        // carries the verdict.
        return 0;
    case arbiter::REJECT:
        setReply(response, SMTP_MSG_ENDOFDATA_REJECT);
        m_mailDevice.reset();
        return 0;
    case arbiter::TEMPORARY_ERROR:
        setReply(response, SMTP_MSG_ENDOFDATA_TEMPORARY_ERROR);
        // Error statuses return 1 and keep the device.
        return 1;
    case arbiter::PERMANENT_ERROR:
        setReply(response, SMTP_MSG_ENDOFDATA_PERMANENT_ERROR);
        return 1;
    }
    // Reached only when process returns none of the four statuses.
    TAMRIX_FAIL("invalid job status");
}

unsigned int DataCollector::abortdata(smtp::SmtpResponse&)
{
    m_mailDevice.reset();
    return 0;
}

unsigned int DataCollector::reset(smtp::SmtpResponse&)
{
    m_mailDevice.reset();
    return 0;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
