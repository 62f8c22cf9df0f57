#include "libsdkbase/Store.h"

namespace tamrix {
namespace sdkbase {

Store::~Store() = default;

} // namespace sdkbase
} // namespace tamrix
