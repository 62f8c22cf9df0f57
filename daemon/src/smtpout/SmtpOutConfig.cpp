#include "smtpout/SmtpOutConfig.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

SmtpOutConfig::SmtpOutConfig() : snmpEnabled(false), autoXforward(false), autoXclient(false) {}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
