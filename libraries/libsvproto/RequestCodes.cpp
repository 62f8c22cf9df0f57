/*
 * Names a request type through the response names, since both enumerations use the same numbers.
 */
#include "libsvproto/RequestCodes.h"

#include "libsvproto/ResponseCodes.h"

namespace tamrix {
namespace svproto {

std::string toString(RequestType type)
{
    return toString(static_cast<ResponseType>(type));
}

} // namespace svproto
} // namespace tamrix
