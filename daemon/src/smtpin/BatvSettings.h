// The BATV check's settings: whether it runs, whether its refusal waits for
// the end of the data, the local parts that send bounces, and the signing
// keys in configuration order (the first is key number 0). A plain record,
// off and empty by default.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace smtpin {

struct BatvSettings {
    BatvSettings();

    bool enable;
    bool delayReject;
    std::set<std::string> bounceSenders;
    std::vector<std::string> keys;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
