/*
 * Registers the feature response's carried number and its map of features by name, after the
 * common response fields with type RESPONSE_FEATURE.
 */
#include "libsvproto/FeatureResponse.h"

namespace tamrix {
namespace svproto {

FeatureResponse::FeatureResponse() = default;

FeatureResponse::~FeatureResponse() = default;

void FeatureResponse::enregisterAll()
{
    Response::enregisterAll(RESPONSE_FEATURE);
    enregister(312, carried312);
    enregister(530, features);
}

} // namespace svproto
} // namespace tamrix
