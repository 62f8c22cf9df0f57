/*
 * Binds each member of the update response to its numeric tag, after the common response part for
 * RESPONSE_UPDATE.
 */
#include "libsvproto/UpdateResponse.h"

namespace tamrix {
namespace svproto {

UpdateResponse::UpdateResponse() = default;

UpdateResponse::~UpdateResponse() = default;

void UpdateResponse::enregisterAll()
{
    Response::enregisterAll(RESPONSE_UPDATE);
    // Unlike the request, the tags are not registered in ascending order: 1112 comes before 1100,
    // and 1113 comes last.
    enregister(1112, fullUpdate);
    enregister(1100, qrlRevision);
    enregister(1118, variableRevision);
    enregister(1129, linkRevision);
    enregister(1109, rules);
    enregister(1116, integerVariables);
    enregister(1117, stringVariables);
    enregister(1119, linkPatterns);
    enregister(1113, revisions);
}

} // namespace svproto
} // namespace tamrix
