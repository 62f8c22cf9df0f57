/*
 * Builds the fatal answer with the server's message as the exception text and keeps a copy of the
 * whole record, whose sequence number sequence() returns.
 */
#include "libserialize/FatalResponse.h"

namespace tamrix {
namespace serialize {

FatalResponse::FatalResponse(const ErrorInfo& info, const char* file, unsigned int line)
    : debug::Exception(info.message, file, line), m_info(info)
{
}

FatalResponse::~FatalResponse() = default;

std::uint32_t FatalResponse::sequence() const
{
    return m_info.sequence;
}

} // namespace serialize
} // namespace tamrix
