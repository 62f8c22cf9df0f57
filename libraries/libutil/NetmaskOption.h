// A network given as ADDRESS[/PREFIX]: an IPv4 or IPv6 address literal and
// a decimal prefix length from 0 to 255 (not checked against the address's
// size here); without "/" the single address (32 or 128 bits). Takes one
// entry. Failures: "Missing parameter"; "Invalid argument" for a bad
// prefix and for an empty or invalid address.
#pragma once

#include "libnet/Netmask.h"
#include "libutil/Option.h"

namespace tamrix {
namespace util {

class NetmaskOption : public Option<net::Netmask> {
public:
    explicit NetmaskOption(const OptionHelp& help);
    NetmaskOption(const OptionHelp& help, const net::Netmask& defaultValue);
    ~NetmaskOption() override;

    unsigned int parse(const char* const* args, unsigned int count) override;
};

} // namespace util
} // namespace tamrix
