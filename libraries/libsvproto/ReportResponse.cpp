/*
 * Joins the report answer's two bases into one record. serialize and deserialize go through
 * Response, which handles the be32 type code. size, empty and clear go to the virtual
 * SerializableStruct that both bases share.
 */
#include "libsvproto/ReportResponse.h"

namespace tamrix {
namespace svproto {

ReportResponse::ReportResponse() = default;

ReportResponse::~ReportResponse() = default;

void ReportResponse::serialize(io::OutputStream& stream) const
{
    Response::serialize(stream);
}

void ReportResponse::deserialize(io::InputStream& stream, std::uint64_t limit)
{
    Response::deserialize(stream, limit);
}

std::uint32_t ReportResponse::size() const
{
    return SerializableStruct::size();
}

bool ReportResponse::empty() const
{
    return SerializableStruct::empty();
}

void ReportResponse::clear()
{
    SerializableStruct::clear();
}

void ReportResponse::enregisterAll()
{
    // Sets the report code and registers header tags 257 and 258 before the answer's own tags.
    Response::enregisterAll(RESPONSE_REPORT);
    ReportResponseData::enregisterAll();
    enregister(537, nestedData);
    enregister(549, carried549);
}

} // namespace svproto
} // namespace tamrix
