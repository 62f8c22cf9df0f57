/*
 * Gives the inbound settings record its defaults. The spool uses the in-memory buffer size,
 * directory and permissions from the spooler's defaults with the daemon's own file prefix. The
 * Received header uses the built-in template, every optional check is switched off, and the
 * protocol offers SIZE.
 */
#include "smtpin/SmtpInConfig.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

// Each "%(name)" is a placeholder for a session value; the last line carries no CR LF.
const char* const SmtpInConfig::DEFAULT_RECEIVED_HEADER = "from [%(peer-ip)] (helo=%(helo))\r\n"
                                                          "\tby %(domain) with %(protocol) (Sorvane %(version))\r\n"
                                                          "\t(envelope-from <%(mailfrom)>)\r\n"
                                                          "\tid %(message-id)\r\n"
                                                          "\tfor <%(rcptto)>; %(date)";

SmtpInConfig::SmtpInConfig()
    : spooler(DEFAULT_MAIL_BUFFER_SIZE, io::SpoolerConfig::DEFAULT_SPOOL_DIRECTORY,
              SPOOL_FILE_PREFIX, io::SpoolerConfig::DEFAULT_FILE_PERMISSIONS),
      receivedHeader(DEFAULT_RECEIVED_HEADER),
      allowRelayAddresses(false),
      validateAddresses(false),
      guardlineEnabled(false),
      addStandardHeaders(false),
      snmpEnabled(false)
{
    // SIZE is the only extension this constructor turns on; the others stay as the protocol
    // record's own constructor leaves them.
    protocol.extensions.set(smtp::EXTENSION_SIZE);
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
