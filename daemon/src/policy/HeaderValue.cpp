#include "policy/HeaderValue.h"

#include <cstddef>

namespace tamrix {
namespace sorvane {
namespace policy {

bool isValidHeaderValue(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            return false;
        if (c != '\r' && c != '\n')
            continue;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (i + 1 >= text.size() || (text[i + 1] != ' ' && text[i + 1] != '\t'))
            return false;
    }
    return true;
}

} // namespace policy
} // namespace sorvane
} // namespace tamrix
