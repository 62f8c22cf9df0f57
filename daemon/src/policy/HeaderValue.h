// The test that a text may stand as a header value or subject: no NUL, and
// every line break (CR LF, CR or LF) followed by a blank or tab, so that it
// folds instead of starting a header line of its own. Both the configured
// mail actions and those a policy service sends are held to it.
#pragma once

#include <string>

namespace tamrix {
namespace sorvane {
namespace policy {

bool isValidHeaderValue(const std::string& text);

} // namespace policy
} // namespace sorvane
} // namespace tamrix
