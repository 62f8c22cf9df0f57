// The noc request (type 6): reports the statistics of a scanned mail, the
// freezing of a mail or the end of its freezing.
#pragma once

#include "libnet/IpAddress.h"
#include "libsvproto/MailAddress.h"
#include "libsvproto/MailType.h"
#include "libsvproto/NocTestResult.h"
#include "libsvproto/Request.h"
#include "libsvproto/RequestCodes.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace tamrix {
namespace svproto {

class NocRequest : public Request {
public:
    NocRequest();
    ~NocRequest() override;

    // 400: local part of the first envelope recipient
    std::string recipientLocalpart;
    // 401: its domain
    std::string recipientDomain;
    // 402: mail-type code of the best scan result
    MailType mailType{};
    // 509: identifier of the mail
    std::string requestId;
    // 536: carried only
    std::list<std::string> carried536;
    // 537: MIME identifier of a part to its identifier in decimal
    std::map<std::string, std::string> nestedIds;
    // 541: address of the connecting client
    net::IpAddress clientIp;
    // 542: not filled by this system
    std::string virusName;
    // 544: identifier the report response gave the mail
    std::uint64_t simcodeId = 0;
    // 556: identifier from the report response
    std::uint64_t mailId = 0;
    // 700: frozen mail announced or withdrawn
    NocDisplayFlags displayFlags;
    // 708: test results of the mail
    std::list<NocTestResult> testResults;
    // 709: flag of a statistics report
    bool statisticsFlag = false;
    // 710: size of the mail in bytes
    std::uint32_t mailSize = 0;
    // 712: which check produced the best scan result
    std::uint32_t resultCode = 0;
    // 713: name of the best scan result
    std::string resultText;
    // 714: freezing reason code of a frozen mail
    std::uint32_t freezingReason = 0;
    // 715: text given with a frozen mail
    std::string freezingText;
    // 716: envelope sender
    MailAddress sender;
    // 801: number of envelope recipients
    std::uint32_t recipientCount = 0;
    // 1007: carried only
    std::string carried1007;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
