// The report request (type 2): asks for the classification of one mail. One
// record holds the request header, the report data of the mail itself (its
// ReportData base) and the report data of the nested parts.
#pragma once

#include "libsvproto/ReportData.h"
#include "libsvproto/Request.h"

#include <list>

namespace tamrix {
namespace svproto {

class ReportRequest : public Request, public ReportData {
public:
    ReportRequest();
    ~ReportRequest() override;

    // The one record of both bases.
    void serialize(io::OutputStream& stream) const override;
    void deserialize(io::InputStream& stream, std::uint64_t limit) override;
    std::uint32_t size() const override;
    bool empty() const override;
    void clear() override;

    // 537: one entry per reported nested part
    std::list<ReportData> nestedData;
    // 545: not filled by this system
    std::list<ReportData> secondaryData;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix
