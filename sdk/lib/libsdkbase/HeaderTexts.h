// The words that the classification header fields of a delivered mail show
// for its major type: a short word ("spam") and a long sentence followed by
// a pointer to the product's information page. Fixed texts; an unknown
// major type is handled as clean. A major type outside the enumeration is
// an assertion failure ("invalid major mail type").
#pragma once

#include "libbase/MailType.h"

#include <string>

namespace tamrix {
namespace sdkbase {

// The page that the long texts point readers to.
extern const char* const HEADER_INFORMATION_PAGE;

std::string toShortHeader(const base::MailType& type);
std::string toLongHeader(const base::MailType& type);

} // namespace sdkbase
} // namespace tamrix
