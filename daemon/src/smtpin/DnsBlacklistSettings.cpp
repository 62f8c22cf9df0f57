#include "smtpin/DnsBlacklistSettings.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

DnsBlacklistSettings::Blacklist::Blacklist() : score(DEFAULT_SCORE) {}

DnsBlacklistSettings::DnsBlacklistSettings() : rejectScore(DEFAULT_REJECT_SCORE) {}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
