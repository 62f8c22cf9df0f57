// A server's fatal answer, met where any other value was expected: the
// request failed and the connection is not to be used again. Carries the
// whole error record; the message is the server's text. Deliberately not an
// io::IoException: a caller that retries input/output failures does not
// repeat a request the server refused.
#pragma once

#include "libdebug/Exception.h"
#include "libserialize/ErrorInfo.h"

#include <cstdint>

namespace tamrix {
namespace serialize {

class FatalResponse : public debug::Exception {
public:
    FatalResponse(const ErrorInfo& info, const char* file, unsigned int line);
    ~FatalResponse() override;

    virtual std::uint32_t sequence() const;
    const ErrorInfo& info() const { return m_info; }

private:
    ErrorInfo m_info;
};

} // namespace serialize
} // namespace tamrix
