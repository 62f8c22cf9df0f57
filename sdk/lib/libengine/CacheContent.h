// The plain content of the engine's cache file "dyndata.dat": the moment of
// the last fetch in whole seconds (a protocol timestamp), then the QRL
// store, the variable store and the link store in their stored forms.
// Nothing follows. read takes the content in; content that fails a check
// of the format (short, damaged, written under another key) reads as empty:
// timestamp 0 and all stores cleared. Elements read are charged to an
// element budget of READ_BUDGET bytes, so that forged counts cost bounded
// memory. Used by one thread at a time.
#pragma once

#include "libbase/Timestamp.h"
#include "libengine/VariableStore.h"
#include "liblinks/LinkStore.h"
#include "libqrl/QrlStore.h"

#include <cstdint>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
} // namespace io

namespace engine {

struct CacheContent {
    // The memory that the records of one read may take: far above a real
    // cache (rules, variables and patterns of a few megabytes on disk).
    static constexpr std::uint64_t READ_BUDGET = 256ull << 20;

    // False when the content failed a check and was cleared; read errors
    // of the stream pass through.
    bool read(io::InputStream& stream);
    void write(io::OutputStream& stream) const;
    void clear();

    base::Timestamp timestamp;
    qrl::QrlStore rules;
    VariableStore variables;
    links::LinkStore patterns;
};

} // namespace engine
} // namespace tamrix
