/*
 * Fills the inherited library settings: the program name, the product name and version under the
 * setup keys name and version, and a pool of two connections.
 */
#include "velocitor/ClientPoolConfig.h"

#include "common/Product.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

ClientPoolConfig::ClientPoolConfig()
{
    name = common::SORVANE_PROGRAM_NAME;
    setup["name"] = common::SORVANE_PRODUCT_NAME;
    setup["version"] = common::SORVANE_VERSION;
    maxPoolSize = DEFAULT_CONNECTIONS;
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
