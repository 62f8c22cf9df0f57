// The outcomes of an SPF evaluation that are no error (RFC 4408's None,
// Neutral, Pass, Fail and SoftFail); TempError and PermError are the
// exceptions of Exceptions.h. toString (SpfProcessor.h) gives their texts.
#pragma once

#include <cstdint>

namespace tamrix {
namespace spf {

enum SpfResult : std::int32_t {
    NONE = 0,     // no SPF record, no such domain, or no usable name
    NEUTRAL = 1,  // "?" matched, or nothing matched and no redirect
    PASS = 2,     // "+" (or no qualifier) matched
    FAIL = 3,     // "-" matched: an explanation is available
    SOFTFAIL = 4, // "~" matched
};

} // namespace spf
} // namespace tamrix
