/*
 * Registers the feature request's one field, the address under tag 407, after the common request
 * fields with type REQUEST_FEATURE.
 */
#include "libsvproto/FeatureRequest.h"

namespace tamrix {
namespace svproto {

FeatureRequest::FeatureRequest() = default;

FeatureRequest::~FeatureRequest() = default;

void FeatureRequest::enregisterAll()
{
    Request::enregisterAll(REQUEST_FEATURE);
    enregister(407, address);
}

} // namespace svproto
} // namespace tamrix
