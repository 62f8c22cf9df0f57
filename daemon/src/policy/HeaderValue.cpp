#include "policy/HeaderValue.h"

#include "libmime/Header.h"

namespace tamrix {
namespace sorvane {
namespace policy {

bool isValidHeaderValue(const std::string& text)
{
    return mime::Header::isValidValue(text);
}

} // namespace policy
} // namespace sorvane
} // namespace tamrix
