// The two readings of the engine's ids that the mail disposition needs.
//
// freezeIdFromScanId: the id under which a mail is frozen, from the scan id
// the engine reports. A scan id that begins with the id prefix and "/" (the
// form setFreezeId builds) loses exactly that; any other loses its origin:
// everything up to the first "/", else up to the first "::", else nothing.
//
// detailFromId: the detail code of a composite classification id: the
// first part, from the left, of its last two "/"-separated fields (cut
// further at every "-" and "/", empty pieces dropped) that is not "0"; the
// empty text when there is none or the id has fewer than two "/" after its
// first character. Never fails.
#pragma once

#include <string>

namespace tamrix {
namespace sorvane {
namespace sdk {

std::string freezeIdFromScanId(const std::string& scanId, const std::string& idPrefix);
std::string detailFromId(const std::string& id);

} // namespace sdk
} // namespace sorvane
} // namespace tamrix
