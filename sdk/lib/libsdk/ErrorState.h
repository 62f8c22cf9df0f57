// The last failure of a configuration, engine or request handle: a code and
// a text, kept until clear(). A success never touches it. Writes take the
// mutex, since the threads that share one engine may all fail its update
// at once; a text handed out stays valid until the next record or clear.
#pragma once

#include "libsdk/sorvane_sdk.h"
#include "libthread/Mutex.h"

#include <string>

namespace tamrix {
namespace sdk {

class ErrorState {
public:
    ErrorState();
    // Only the holder's own content: a copy starts clear.
    ErrorState(const ErrorState&) = delete;
    ErrorState& operator=(const ErrorState&) = delete;

    // Keeps the earlier state when the text cannot be stored; returns the
    // code the state holds afterwards.
    SvErrorCode record(SvErrorCode code, const char* text) noexcept;
    SvErrorCode record(SvErrorCode code, const std::string& text) noexcept;
    // The failure being handled: 1 "Out of memory" for an allocation, 7
    // with its text for an exception of the system or the standard library,
    // 7 "Unknown error" for anything else. Only inside a handler.
    SvErrorCode recordActive() noexcept;
    void clear() noexcept;

    SvErrorCode code() const noexcept;
    const char* text() const noexcept;

private:
    mutable thread::Mutex m_mutex;
    SvErrorCode m_code;  // guarded by m_mutex
    std::string m_text;  // guarded by m_mutex
};

// The code and text of the failure being handled, as recordActive maps
// them; for callers that report through their own outputs.
SvErrorCode activeFailure(std::string& text) noexcept;

} // namespace sdk
} // namespace tamrix
