/*
 * Maps each status, result and type code to its text with one switch per enumeration. These
 * numbers are read as they come, so any value without a case falls through to "unknown".
 */
#include "libsvproto/ResponseCodes.h"

namespace tamrix {
namespace svproto {

std::string toString(Status status)
{
    switch (status) {
    case STATUS_OK:
        return "ok";
    case STATUS_NOT_IMPLEMENTED:
        return "not implemented";
    case STATUS_SYNTAX_ERROR:
        return "syntax error";
    case STATUS_CONNECTION_LOST:
        // The peers' own spelling.
        return "connnection lost";
    case STATUS_INTERNAL_ERROR:
        return "internal error";
    }
    return "unknown";
}

std::string toString(ReportResult result)
{
    switch (result) {
    case REPORT_RESULT_OK:
        return "ok";
    // Result codes 1 and 2 have no enumerator, so an answer carrying either of them prints as
    // "unknown".
    case REPORT_RESULT_NO_SUCH_ID:
        return "no such id";
    case REPORT_RESULT_PROTOCOL_ERROR:
        return "protocol error";
    case REPORT_RESULT_ACCESS_DENIED:
        return "access denied";
    case REPORT_RESULT_INTERNAL_ERROR:
        return "internal error";
    }
    return "unknown";
}

std::string toString(ConnectResult result)
{
    switch (result) {
    case CONNECT_RESULT_OK:
        return "ok";
    case CONNECT_RESULT_BUSY:
        return "busy";
    case CONNECT_RESULT_ACCESS_DENIED:
        return "access denied";
    }
    return "unknown";
}

// Also serves requests through the RequestCodes overload, so each text names only the kind of
// message.
std::string toString(ResponseType type)
{
    switch (type) {
    case RESPONSE_CONNECT:
        return "connect";
    case RESPONSE_REPORT:
        return "report";
    case RESPONSE_PING:
        return "ping";
    case RESPONSE_ACTION:
        return "action";
    case RESPONSE_NOC:
        return "noc";
    case RESPONSE_FEATURE:
        return "feature";
    case RESPONSE_UPDATE:
        return "update";
    case RESPONSE_LINK_DATA:
        return "linkData";
    }
    return "unknown";
}

} // namespace svproto
} // namespace tamrix
