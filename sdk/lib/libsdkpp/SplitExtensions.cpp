/*
 * Picks one separator for the whole text: when there is any comma, semicolons stay inside the
 * pieces, so "exe;bat, com" gives "exe;bat" and "com".
 */
#include "libsdkpp/SplitExtensions.h"

#include "libbase/StringTools.h"

namespace tamrix {
namespace sdkpp {

Config::Extensions splitExtensions(const std::string& text)
{
    Config::Extensions pieces;
    const char* const separator = text.find(',') != std::string::npos ? "," : ";";
    base::splitString(text, pieces, separator, base::BitFlags<base::SplitStringOptions>(base::TRIM_FIELDS));
    return pieces;
}

} // namespace sdkpp
} // namespace tamrix
