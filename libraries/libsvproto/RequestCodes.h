// The enumerations of the requests: the message type in front of every
// request (the same numbers as the responses'), the kind of a report
// request and the flag sets of the report and noc requests.
#pragma once

#include "libbase/BitFlags.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {

enum RequestType : std::uint32_t {
    REQUEST_CONNECT = 1,
    REQUEST_REPORT = 2,
    REQUEST_PING = 3,
    REQUEST_ACTION = 4,
    REQUEST_NOC = 6,
    REQUEST_FEATURE = 7,
    REQUEST_UPDATE = 18,
    REQUEST_LINK_DATA = 20,
};

// Member 500 of the report data.
enum ReportRequestType : std::uint32_t {
    // The caller supplied the mail's identifier.
    REPORT_REQUEST_GIVEN_ID = 0,
    // The mail was scanned under a newly generated identifier.
    REPORT_REQUEST_NEW_ID = 1,
};

// Member 800 of the report data; flag n is the mask bit of value 2^n.
enum ReportDetailFlag : std::uint32_t {
    // Value 1: the scan request carries the high-detail feature.
    REPORT_DETAIL_HI = 0,
    // Value 8: a report mode that this system never requests.
    REPORT_DETAIL_MODE_8 = 3,
};
typedef base::BitFlags<ReportDetailFlag, 32> ReportDetailFlags;

// Member 700 of the noc request; no flag for a statistics report.
enum NocDisplayFlag : std::uint32_t {
    // Value 1: a frozen mail is announced.
    NOC_DISPLAY_FROZEN = 0,
    // Value 2: it is withdrawn.
    NOC_DISPLAY_WITHDRAWN = 1,
};
typedef base::BitFlags<NocDisplayFlag, 32> NocDisplayFlags;

// "connect", "report", ...; any other code "unknown".
std::string toString(RequestType type);

} // namespace svproto
} // namespace tamrix
