/*
 * Registers every member of a report's data record by tag. Only the nested identifier, tag 536,
 * gets an explicit limit; all others keep their codec's default.
 */
#include "libsvproto/ReportData.h"

namespace tamrix {
namespace svproto {

ReportData::ReportData() = default;

ReportData::~ReportData() = default;

void ReportData::enregisterAll()
{
    // Any class sharing this registry must use other tags, because registering one of these tags
    // twice fails the assertion in enregister.
    enregister(400, recipientLocalpart);
    enregister(401, recipientDomain);
    enregister(403, filename);
    enregister(500, requestType);
    enregister(502, reportedSize);
    enregister(504, spamRate);
    enregister(505, simcode);
    enregister(507, senderLocalpart);
    enregister(508, senderDomain);
    enregister(509, requestId);
    enregister(520, recipients);
    enregister(521, links);
    enregister(535, uris);
    // The 255 passed here is the limit the reader applies to this string.
    enregister(536, nestedRequestId, 255);
    enregister(540, contentType);
    enregister(541, clientIp);
    enregister(544, simcodeId);
    enregister(548, carried548);
    enregister(555, structureFingerprint);
    enregister(556, mailId);
    enregister(560, carried560);
    enregister(561, carried561);
    enregister(710, mailSize);
    enregister(800, detailFlags);
}

} // namespace svproto
} // namespace tamrix
