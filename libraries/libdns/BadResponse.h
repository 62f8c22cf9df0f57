// The one failure for a DNS answer that is malformed or does not fit the
// question asked: its text is always "bad response". Given the source
// position where the fault was found.
#pragma once

#include "libnet/ResolverException.h"

namespace tamrix {
namespace dns {

class BadResponse : public net::ResolverException {
public:
    BadResponse(const char* file, unsigned int line);
    ~BadResponse() override;
};

} // namespace dns
} // namespace tamrix
