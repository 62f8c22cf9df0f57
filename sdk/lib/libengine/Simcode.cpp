#include "libengine/Simcode.h"

namespace tamrix {
namespace engine {

Simcode::Simcode() : id(0), count(0), state(0), firstSeen() {}

} // namespace engine
} // namespace tamrix
