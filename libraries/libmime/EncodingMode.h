// How a body is decoded from its transfer encoding: strictly (malformed
// Base64 or quoted-printable fails the read) or tolerantly (stray characters
// skipped, bad "=" sequences passed through).
#pragma once

namespace tamrix {
namespace mime {

enum EncodingMode {
    ENCODING_STRICT = 0,
    ENCODING_TOLERANT = 1,
};

} // namespace mime
} // namespace tamrix
