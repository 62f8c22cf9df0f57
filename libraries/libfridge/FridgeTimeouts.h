// The fridge's fixed pauses, in seconds: the control fiber's pass interval
// (also its wait at shutdown); the delay before a mail whose reprocess job
// was cancelled is due again; the delay before a mail whose reprocessing
// failed is due again.
#pragma once

#include "libbase/Timeout.h"

namespace tamrix {
namespace fridge {

inline const base::Timeout FRIDGE_CTRL_TIMEOUT(0.1);
inline const base::Timeout CALL_CANCELED_TIMEOUT(1.0);
inline const base::Timeout CALL_ERROR_TIMEOUT(10.0);

} // namespace fridge
} // namespace tamrix
