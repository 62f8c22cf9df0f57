/*
 * Registers each member of an answer, for a whole mail or for one nested part, under its tag in
 * the virtual SerializableStruct. Inside a ReportResponse these tags therefore share one registry
 * with the response header and the nested lists. Where a third argument is given, it caps a
 * string's bytes or a list's elements.
 */
#include "libsvproto/ReportResponseData.h"

namespace tamrix {
namespace svproto {

ReportResponseData::ReportResponseData() = default;

ReportResponseData::~ReportResponseData() = default;

void ReportResponseData::enregisterAll()
{
    enregister(510, result);
    enregister(536, nestedRequestId, 255);
    enregister(546, urlId);
    enregister(544, simcodeId);
    enregister(556, mailId);
    enregister(543, simcodeTime);
    enregister(547, carried547);
    enregister(542, virusName);
    enregister(557, mailState);
    enregister(514, simcodeState);
    enregister(516, carried516);
    enregister(517, carried517);
    enregister(522, urlType);
    enregister(518, additionalType);
    enregister(523, urlCount);
    enregister(524, carried524);
    enregister(525, spamUrlCount);
    enregister(526, bulkUrlCount);
    enregister(529, refinedBulkUrlCount);
    enregister(513, senderRules, 1000);
    enregister(550, senderRuleId);
    enregister(533, senderRuleFlag);
    enregister(559, senderId);
    enregister(539, carried539);
    enregister(538, carried538);
}

} // namespace svproto
} // namespace tamrix
