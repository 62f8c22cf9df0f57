// Conversions of OpenSSL's ASN.1 values into plain values: object
// identifiers to their name (or dotted number), strings to UTF-8, bit
// strings to bytes, integers to int and UTCTime/GeneralizedTime to a
// Timestamp. A value that cannot be converted throws TlsError (an integer
// outside int: debug::OutOfRangeException).
//
// Times: only the forms "YYMMDDHHMMSSZ" and "YYYYMMDDHHMMSSZ" are read; a
// year up to 99 is widened to 1950-2049. Times after 2038, up to RFC 5280's
// "no expiry" value 99991231235959Z (which reads as the latest time a
// certificate can name), are read as they are; times before 1970 are
// refused.
#pragma once

#include "libbase/Timestamp.h"

#include <openssl/types.h>

#include <string>
#include <vector>

namespace tamrix {
namespace ssl {

std::string toString(const ASN1_OBJECT* object);
std::string toString(const ASN1_STRING* string);
std::vector<unsigned char> toVector(const ASN1_STRING* bits);
int toInteger(const ASN1_INTEGER* integer);
base::Timestamp toTimestamp(const ASN1_STRING* time);

// toTimestamp of the time's text, as toString gives it.
base::Timestamp toTimestamp(const std::string& text);

} // namespace ssl
} // namespace tamrix
