#include "smtpout/SmtpOutPoolConfig.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

SmtpOutPoolConfig::SmtpOutPoolConfig() : heloPassthrough(false) {}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
