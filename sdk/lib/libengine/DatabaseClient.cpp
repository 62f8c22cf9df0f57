#include "libengine/DatabaseClient.h"

namespace tamrix {
namespace engine {

DatabaseClient::~DatabaseClient() = default;

} // namespace engine
} // namespace tamrix
