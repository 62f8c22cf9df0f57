// What the answer caches know of a name and record type: records (FOUND),
// that it has none (NEGATIVE), or nothing (NOT_CACHED: a query is needed).
#pragma once

namespace tamrix {
namespace dns {

enum LookupResult { FOUND = 0, NEGATIVE = 1, NOT_CACHED = 2 };

} // namespace dns
} // namespace tamrix
