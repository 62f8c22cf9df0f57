/*
 * Builds the failure text of a classification-database exception from a response that reports
 * failure. Each constructor passes file and line to debug::Exception, copies the response's
 * status, and hands setMessage three parts: the request kind, a code text and the response's
 * message.
 */
#include "libsvproto/SvdbException.h"

#include "libsvproto/ConnectResponse.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/Response.h"

namespace tamrix {
namespace svproto {

SvdbException::SvdbException(const Response& response, const char* file, unsigned int line)
    : debug::Exception(file, line), m_status(response.status)
{
    setMessage("svdb " + toString(response.type()) + " request failed", toString(response.status),
               response.message);
}

SvdbException::SvdbException(const ReportResponse& response, const char* file, unsigned int line)
    : debug::Exception(file, line), m_status(response.status)
{
    // A report response with status OK and result REPORT_RESULT_NO_SUCH_ID yields "no such id".
    // The status text appears only when the result itself is OK. The connect constructor below
    // chooses the same way with its own result codes.
    setMessage("svdb report request failed",
               response.result != REPORT_RESULT_OK ? toString(response.result) : toString(response.status),
               response.message);
}

SvdbException::SvdbException(const ConnectResponse& response, const char* file, unsigned int line)
    : debug::Exception(file, line), m_status(response.status)
{
    setMessage("svdb connect request failed",
               response.result != CONNECT_RESULT_OK ? toString(response.result) : toString(response.status),
               response.message);
}

SvdbException::~SvdbException() = default;

} // namespace svproto
} // namespace tamrix
