// The antivirus settings of one engine: whether virus scanning is allowed,
// which attachments are scanned (all of them, or those whose file name ends
// in one of the extensions), where the SAVAPI daemon listens and how many
// connections to it are pooled. A plain record; the constructor sets the
// defaults, under which nothing is scanned until scanAlways or an extension
// is set.
#pragma once

#include "libantivirus/AviraSavapiConfig.h"

#include <cstdint>
#include <set>
#include <string>

namespace tamrix {
namespace engine {

class AntivirConfig {
public:
    AntivirConfig();

    bool enabled;
    // Scan every attachment, whatever its extension.
    bool scanAlways;
    antivirus::AviraSavapiConfig savapi;
    // Extensions whose attachments are scanned while scanAlways is false.
    std::set<std::string> extensions;
    // Pooled SAVAPI connections at most.
    std::uint32_t maxPoolSize;
};

} // namespace engine
} // namespace tamrix
