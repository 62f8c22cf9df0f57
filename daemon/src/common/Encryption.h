// The TLS requirement of one kind of connection (a relay pool, the inbound
// relay settings, a TLS validation): a mode and the text parameter that may
// follow "verified" in the configuration. A plain copyable record whose
// defaults require nothing; nothing fails here.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace common {

enum EncryptionMode : int32_t {
    ENCRYPTION_NONE = 0,     // no requirement
    ENCRYPTION_OPTIONAL = 1, // "optional"
    ENCRYPTION_ENFORCED = 2, // "enforced"
    ENCRYPTION_VERIFIED = 3, // "verified"
};

struct Encryption {
    static constexpr EncryptionMode DEFAULT_MODE = ENCRYPTION_NONE;

    Encryption() : mode(DEFAULT_MODE) {}
    Encryption(EncryptionMode mode, const std::string& parameter) : mode(mode), parameter(parameter) {}

    EncryptionMode mode;
    // The quoted text given after "verified"; empty otherwise.
    std::string parameter;
};

// Equal modes and parameters equal byte for byte.
bool operator==(const Encryption& a, const Encryption& b);
bool operator!=(const Encryption& a, const Encryption& b);

} // namespace common
} // namespace sorvane
} // namespace tamrix
