#include "libbase/VariableValue.h"

namespace tamrix {
namespace base {

VariableValue::~VariableValue() = default;

} // namespace base
} // namespace tamrix
