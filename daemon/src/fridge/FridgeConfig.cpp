#include "fridge/FridgeConfig.h"

namespace tamrix {
namespace sorvane {
namespace fridge {

FridgeConfig::FridgeConfig()
    : maxFrozenMails(DEFAULT_MAX_FROZEN_MAILS), maxActive(DEFAULT_MAX_ACTIVE), splitFiles(false), snmpEnabled(false)
{
}

} // namespace fridge
} // namespace sorvane
} // namespace tamrix
