// The SASL mechanisms known by name. The value is also the mechanism's bit
// number in a set of mechanisms; only PLAIN and LOGIN are carried out, the
// others are known so that announced lists and AUTH lines can be read.
#pragma once

namespace tamrix {
namespace smtp {

enum SaslMechanism {
    SASL_PLAIN = 0,
    SASL_LOGIN = 1,
    SASL_GSSAPI = 2,
    SASL_DIGEST_MD5 = 3,
    SASL_CRAM_MD5 = 4,
    SASL_EXTERNAL = 5
};

// Number of mechanisms above, and their keywords in value order
// ("PLAIN" ... "EXTERNAL").
constexpr unsigned int SASL_MECHANISM_COUNT = 6;
extern const char* const SASL_MECHANISM_NAMES[SASL_MECHANISM_COUNT];

} // namespace smtp
} // namespace tamrix
