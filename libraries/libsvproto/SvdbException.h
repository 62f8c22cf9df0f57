// A response of the classification database that was read completely but
// reports a failure: its status is not OK, or (report, connect) its result
// is not. The text names the request kind and the status or result, then
// the response's message, joined with ": " even when a part is empty:
//   "svdb <type> request failed: <status>: <message>"
//   "svdb report request failed: <result or status>: <message>"
//   "svdb connect request failed: <result or status>: <message>"
// status() is the response's status, which may be OK when only the result
// is not.
#pragma once

#include "libdebug/Exception.h"
#include "libsvproto/ResponseCodes.h"

namespace tamrix {
namespace svproto {

class ConnectResponse;
class ReportResponse;
class Response;

class SvdbException : public debug::Exception {
public:
    SvdbException(const Response& response, const char* file, unsigned int line);
    SvdbException(const ReportResponse& response, const char* file, unsigned int line);
    SvdbException(const ConnectResponse& response, const char* file, unsigned int line);
    ~SvdbException() override;

    Status status() const { return m_status; }

private:
    Status m_status;
};

} // namespace svproto
} // namespace tamrix
