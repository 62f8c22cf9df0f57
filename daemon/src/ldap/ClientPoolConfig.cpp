#include "ldap/ClientPoolConfig.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

ClientPoolConfig::ClientPoolConfig() : connections(DEFAULT_CONNECTIONS) {}

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
