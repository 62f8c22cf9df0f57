/*
 * info() fetches the shared fridge variable through Record's locked lookup; the lock lasts while
 * the returned pointer lives.
 */
#include "mgmt/FridgeRecord.h"

#include "mgmt/Variables.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

FridgeRecord::FridgeRecord(tamrix::mgmt::Monitor& monitor) : Record(monitor) {}

FridgeRecord::~FridgeRecord() = default;

base::SharedPtr<Fridge> FridgeRecord::info() const
{
    return locked(VAR_FRIDGE);
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
