// The places of an entity tree that hold a byte of 128 or above, as the bits
// of base::BitFlags<AsciiResults, 32> returned by Entity::isAscii.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace mime {

enum AsciiResults {
    NON_ASCII_PREAMBLE = 0,
    NON_ASCII_POSTAMBLE = 1,
    NON_ASCII_HEADER_NAME = 2,
    NON_ASCII_FROM = 3,
    NON_ASCII_SENDER = 4,
    NON_ASCII_DATE = 5,
    NON_ASCII_MESSAGE_ID = 6,
    NON_ASCII_SUBJECT = 7,
    // The raw body of a leaf that is neither quoted-printable nor Base64.
    NON_ASCII_BODY = 8,
    // The value of any other field.
    NON_ASCII_HEADER_VALUE = 9,
    // The raw body of a quoted-printable or Base64 leaf: damaged data.
    NON_ASCII_ENCODED_BODY = 10,
};

typedef base::BitFlags<AsciiResults, 32> AsciiResultSet;

} // namespace mime
} // namespace tamrix
