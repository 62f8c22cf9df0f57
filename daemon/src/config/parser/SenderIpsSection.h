// The client networks of one <senderips> block of the blacklists: a plain
// record filled by senderips_section and read by applyBlacklists.
#pragma once

#include "config/parser/SourceSection.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

struct SenderIpsSection {
    Networks sources;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
