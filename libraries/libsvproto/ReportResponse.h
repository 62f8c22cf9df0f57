// The answer to a report request (type 2): the header, the answer for the mail
// as a whole (its ReportResponseData base) and the answers for the nested
// parts, in one record.
#pragma once

#include "libsvproto/ReportResponseData.h"
#include "libsvproto/Response.h"

#include <list>

namespace tamrix {
namespace svproto {

class ReportResponse : public Response, public ReportResponseData {
public:
    ReportResponse();
    ~ReportResponse() override;

    // The one record of both bases.
    void serialize(io::OutputStream& stream) const override;
    void deserialize(io::InputStream& stream, std::uint64_t limit) override;
    std::uint32_t size() const override;
    bool empty() const override;
    void clear() override;

    // 537: the answers for the nested parts
    std::list<ReportResponseData> nestedData;
    // 549: carried only
    std::list<ReportResponseData> carried549;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
