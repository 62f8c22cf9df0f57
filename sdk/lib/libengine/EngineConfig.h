// The settings of one engine, filled by the spam-engine interface and
// copied into the engine at its construction: the working directory, the
// classification-database pool, the extensions that make an attachment
// dangerous, the GTUBE test, the two converter flags (false throughout this
// system), the prefix of unique ids and the antivirus settings. A plain
// copyable record whose copies share nothing; the constructor sets the
// defaults.
#pragma once

#include "libengine/AntivirConfig.h"
#include "libio/Path.h"
#include "libsvproto/SvdbClientPoolConfig.h"

#include <set>
#include <string>

namespace tamrix {
namespace engine {

class EngineConfig {
public:
    EngineConfig();

    io::Path workDirectory;
    svproto::SvdbClientPoolConfig svdbPoolConfig;
    std::set<std::string> dangerousExtensions;
    bool enableGtube;
    // Handed to every plain-text converter as its emitFinalBuffer.
    bool plainTextConverterFlag;
    // Handed to every HTML converter as its rawLinks.
    bool htmlConverterFlag;
    std::string idPrefix;
    AntivirConfig antivir;
};

} // namespace engine
} // namespace tamrix
