// The settings of the freezing store: the most mails waiting in it, the
// most mails reprocessed at the same time, the store directory (empty:
// none, refused when freezing is on), whether header and body are kept in
// files of their own too, and whether the store's statistics are kept. A
// plain record with its defaults.
#pragma once

#include "libio/Path.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace fridge {

struct FridgeConfig {
    static constexpr std::uint32_t DEFAULT_MAX_FROZEN_MAILS = 10000;
    static constexpr std::uint32_t DEFAULT_MAX_ACTIVE = 20;

    FridgeConfig();

    std::uint32_t maxFrozenMails;
    std::uint32_t maxActive;
    io::Path directory;
    bool splitFiles;
    bool snmpEnabled;
};

} // namespace fridge
} // namespace sorvane
} // namespace tamrix
