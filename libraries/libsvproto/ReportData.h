// What a report request tells about the mail or about one nested part of it:
// envelope, identifiers, the part's similarity code and links, sizes and
// flags. A record of its own (the element of the nested lists) and a record
// base of ReportRequest, which shares its registry and tag space. The members
// this system never fills are carried with their types and limits.
#pragma once

#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libsvproto/MailAddress.h"
#include "libsvproto/RequestCodes.h"
#include "libsvproto/SerializableStruct.h"
#include "libsvproto/Uri.h"

#include <cstdint>
#include <list>
#include <string>

namespace tamrix {
namespace svproto {

class ReportData : public virtual SerializableStruct {
public:
    ReportData();
    ~ReportData() override;

    // 400: local part of the first envelope recipient
    std::string recipientLocalpart;
    // 401: its domain
    std::string recipientDomain;
    // 403: file name of the part described
    std::string filename;
    // 500: whether the mail was scanned under a new identifier
    ReportRequestType requestType{};
    // 502: size the converter reports for the part of the similarity code
    std::uint32_t reportedSize = 0;
    // 504: the engine's spam rate of the mail
    std::uint32_t spamRate = 0;
    // 505: first similarity code of the part, 32 bytes
    std::string simcode;
    // 507: local part of the envelope sender
    std::string senderLocalpart;
    // 508: its domain
    std::string senderDomain;
    // 509: identifier of the mail; for a part the mail's, "#" and the
    // part's MIME identifier
    std::string requestId;
    // 520: the further envelope recipients
    std::list<MailAddress> recipients;
    // 521: link texts; not filled by this system
    std::list<std::string> links;
    // 535: the links of the part with their link types
    std::list<Uri> uris;
    // 536, at most 255 bytes: MIME identifier of a nested part
    std::string nestedRequestId;
    // 540: content type of the part
    std::string contentType;
    // 541: address of the connecting client (IPv4 only)
    net::IpAddress clientIp;
    // 544: identifier assigned by the database
    std::uint64_t simcodeId = 0;
    // 548: carried only
    std::uint32_t carried548 = 0;
    // 555: structural fingerprint of the whole mail, 32 bytes
    std::string structureFingerprint;
    // 556: identifier assigned by the database
    std::uint64_t mailId = 0;
    // 560: carried only
    net::EmailAddress carried560;
    // 561: carried only
    net::EmailAddress carried561;
    // 710: size of the mail in bytes
    std::uint32_t mailSize = 0;
    // 800: report detail flags
    ReportDetailFlags detailFlags;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
