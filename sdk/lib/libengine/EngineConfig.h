// The settings of one engine, filled by the spam-engine interface and
// copied into the engine at its construction: the working directory, the
// classification-database pool, the extensions that make an attachment
// dangerous, the GTUBE test, the two converter flags (false throughout this
// system), the prefix of unique ids, the antivirus settings and the key of
// the cache of downloaded data. A plain copyable record whose copies share
// nothing; the constructor sets the defaults.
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
    // The key under which the cache of downloaded data is enciphered;
    // cache files written under another key read as empty. Never logged.
    std::string cacheKey;

    // Fixed, so that the cache files of earlier runs keep reading.
    static constexpr char DEFAULT_CACHE_KEY[] = "\x5a\x17\xc3\x8e";
};

} // namespace engine
} // namespace tamrix
