/*
 * Fills the side, verify mode and chain depth from the class's default constants; the three file
 * paths keep their Maybe defaults.
 */
#include "libssl/SecureSocketConfig.h"

namespace tamrix {
namespace ssl {

SecureSocketConfig::SecureSocketConfig()
    : tlsParty(DEFAULT_TLS_PARTY), verifyPeer(DEFAULT_VERIFY_PEER), verifyDepth(DEFAULT_VERIFY_DEPTH)
{
}

} // namespace ssl
} // namespace tamrix
