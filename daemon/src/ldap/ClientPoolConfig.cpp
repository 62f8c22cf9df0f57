#include "ldap/ClientPoolConfig.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

const base::Timeout ClientPoolConfig::DEFAULT_AVERAGE(60.0);

ClientPoolConfig::ClientPoolConfig()
    : average(DEFAULT_AVERAGE), initialSize(DEFAULT_INITIAL_SIZE), connections(DEFAULT_CONNECTIONS)
{
}

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
