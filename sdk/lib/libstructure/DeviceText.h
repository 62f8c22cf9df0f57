// The bytes a device yields up to its end, as one string, for the parsers
// that take a text whole (HTML) or count its tokens before making them (the
// plain-text pass). The device is a decoded body of the mail, so the string
// is bounded by the mail. Device errors (io::IoException) pass through.
#pragma once

#include "libio/Device.h"

#include <string>

namespace tamrix {
namespace structure {

std::string readDeviceText(io::Device& device);

} // namespace structure
} // namespace tamrix
