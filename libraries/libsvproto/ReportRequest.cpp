/*
 * Joins the report request's two bases into one record. Writing and reading go through Request, so
 * the be32 type code comes before the record. Size, emptiness and clearing go straight to the
 * virtual SerializableStruct that both bases share.
 */
#include "libsvproto/ReportRequest.h"

namespace tamrix {
namespace svproto {

ReportRequest::ReportRequest() = default;

ReportRequest::~ReportRequest() = default;

void ReportRequest::serialize(io::OutputStream& stream) const
{
    Request::serialize(stream);
}

void ReportRequest::deserialize(io::InputStream& stream, std::uint64_t limit)
{
    Request::deserialize(stream, limit);
}

std::uint32_t ReportRequest::size() const
{
    return SerializableStruct::size();
}

bool ReportRequest::empty() const
{
    return SerializableStruct::empty();
}

void ReportRequest::clear()
{
    SerializableStruct::clear();
}

void ReportRequest::enregisterAll()
{
    // The header comes first with the report code, then the mail's own data and both nested lists.
    Request::enregisterAll(REQUEST_REPORT);
    ReportData::enregisterAll();
    enregister(537, nestedData);
    enregister(545, secondaryData);
}

} // namespace svproto
} // namespace tamrix
