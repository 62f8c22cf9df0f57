/*
 * Builds a format over the text with empty bindings and a policy that inserts values unchanged.
 */
#include "libbase/Format.h"

namespace tamrix {
namespace base {

basic_format<identity<std::string>> format(const std::string& text)
{
    return basic_format<identity<std::string>>(text);
}

} // namespace base
} // namespace tamrix
