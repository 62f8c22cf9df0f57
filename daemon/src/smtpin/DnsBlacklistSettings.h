// The DNS blacklist check's settings: the blacklists, each with the score
// it adds when it lists the client, and the sum at which the client is
// refused. A plain record: no blacklist, scores of 1.
#pragma once

#include "libdns/DnsBlacklistConfig.h"

#include <cstdint>
#include <list>

namespace tamrix {
namespace sorvane {
namespace smtpin {

struct DnsBlacklistSettings {
    static constexpr std::uint32_t DEFAULT_SCORE = 1;
    static constexpr std::uint32_t DEFAULT_REJECT_SCORE = 1;

    struct Blacklist {
        Blacklist();

        dns::DnsBlacklistConfig config;
        std::uint32_t score;
    };

    DnsBlacklistSettings();

    std::list<Blacklist> blacklists;
    std::uint32_t rejectScore;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
