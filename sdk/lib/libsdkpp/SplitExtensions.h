// The extension lists of the spamengine and antivir sections: a text is cut
// at every "," when it holds one, else at every ";"; every piece stays,
// empty ones included (n separators give n + 1 pieces, an empty text one
// empty piece), each trimmed of surrounding white space. Nothing fails.
#pragma once

#include "libsdkpp/Config.h"

#include <string>

namespace tamrix {
namespace sdkpp {

Config::Extensions splitExtensions(const std::string& text);

} // namespace sdkpp
} // namespace tamrix
