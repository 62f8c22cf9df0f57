/*
 * Derives an entry's name text from its identifier.
 */
#include "libbase/VariableName.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"

namespace tamrix {
namespace base {

std::string toVariableName(const std::string& identifier, const std::string& prefix)
{
    TAMRIX_ASSERT(base::startsWith(identifier, prefix));
    // With prefix "LOG_", the identifier "LOG_DISK_FULL" becomes "DISK_FULL", then "DISK-FULL",
    // then "disk-full".
    std::string name = identifier.substr(prefix.size());
    for (char& c : name)
        if (c == '_')
            c = '-';
    lowercaseInPlace(name);
    return name;
}

} // namespace base
} // namespace tamrix
