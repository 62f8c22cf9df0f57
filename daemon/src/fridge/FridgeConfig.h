// The settings of the freezing store: the engine's own (the most mails
// waiting in it, the most mails reprocessed at the same time, the store
// directory, empty: none, refused when freezing is on; whether header and
// body are kept in files of their own too, which no setting turns on) and
// whether the store's statistics are kept. A plain record with its
// defaults; the engine is given its base part.
#pragma once

#include "libfridge/Fridge.h"
#include "libio/Path.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace fridge {

struct FridgeConfig : public ::tamrix::fridge::Fridge::FridgeConfig {
    FridgeConfig();

    bool snmpEnabled;
};

} // namespace fridge
} // namespace sorvane
} // namespace tamrix
