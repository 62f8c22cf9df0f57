/*
 * Keywords indexed by SaslMechanism value, matched when mechanism lists are read.
 */
#include "libsmtp/SaslMechanism.h"

namespace tamrix {
namespace smtp {

const char* const SASL_MECHANISM_NAMES[SASL_MECHANISM_COUNT] = {
    "PLAIN", "LOGIN", "GSSAPI", "DIGEST-MD5", "CRAM-MD5", "EXTERNAL"};

} // namespace smtp
} // namespace tamrix
