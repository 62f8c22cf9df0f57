// The answer of the database for the mail as a whole or for one nested part:
// the outcome, the identifiers and counters of the mail, similarity-code and
// link classes, and the sender rules. The element of the nested lists of a
// report response and a record base of ReportResponse, which shares its
// registry and tag space.
#pragma once

#include "libbase/Timestamp.h"
#include "libsvproto/CounterState.h"
#include "libsvproto/MailType.h"
#include "libsvproto/ResponseCodes.h"
#include "libsvproto/SenderRule.h"
#include "libsvproto/SerializableStruct.h"

#include <cstdint>
#include <list>
#include <string>

namespace tamrix {
namespace svproto {

class ReportResponseData : public virtual SerializableStruct {
public:
    ReportResponseData();
    ~ReportResponseData() override;

    // 510: outcome for this data
    ReportResult result{};
    // 536, at most 255 bytes: in a nested answer: the identifier of the
    // part it answers
    std::string nestedRequestId;
    // 546: identifier of the link entry
    std::uint64_t urlId = 0;
    // 544: identifier of the similarity-code class
    std::uint64_t simcodeId = 0;
    // 556: identifier of the mail-level class
    std::uint64_t mailId = 0;
    // 543: time stamp of the similarity-code class
    base::Timestamp simcodeTime;
    // 547: carried only
    base::Timestamp carried547;
    // 542: name shown for a virus classification
    std::string virusName;
    // 557: classification and count of the whole mail
    CounterState mailState;
    // 514: classification and count of the similarity-code class
    CounterState simcodeState;
    // 516: carried only
    CounterState carried516;
    // 517: carried only
    CounterState carried517;
    // 522: classification of the link entry, 0 for none
    MailType urlType{};
    // 518: a further mail-type code
    std::uint32_t additionalType = 0;
    // 523: sighting count of the link entry
    std::uint32_t urlCount = 0;
    // 524: carried only
    std::uint32_t carried524 = 0;
    // 525: count that goes with a spam link type
    std::uint32_t spamUrlCount = 0;
    // 526: count that goes with a bulk link type
    std::uint32_t bulkUrlCount = 0;
    // 529: count that goes with bulk.advertising or bulk.porn
    std::uint32_t refinedBulkUrlCount = 0;
    // 513, at most 1000 elements: sender rules; only the top-level list is
    // used
    std::list<SenderRule> senderRules;
    // 550: detail of the result of a matching sender rule
    std::uint32_t senderRuleId = 0;
    // 533: flag of that result
    bool senderRuleFlag = false;
    // 559: when not 0 the sender makes the mail suspect
    std::uint32_t senderId = 0;
    // 539: carried only
    std::list<std::uint32_t> carried539;
    // 538: carried only
    std::list<std::uint32_t> carried538;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
