/*
 * Holds the out-of-line parts of Xparameter: the throw behind value(), the scan that turns an
 * XCLIENT or XFORWARD name list into flag bits, and the address form of toString().
 */
#include "libsmtp/Xparameter.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"

#include <vector>

namespace tamrix {
namespace smtp {

namespace impl {

void throwValueNotAvailable()
{
    throw debug::Exception("value not available", __FILE__, __LINE__);
}

int parseParameterNames(const std::string& text, const char* const names[], const int flags[],
                        unsigned int count)
{
    std::vector<std::string> words;
    // Words are split at blanks, empty ones skipped and each trimmed, then each word is compared
    // with every name, so "name ADDR bogus" with NAME=1 and ADDR=2 gives 3.
    base::splitString(text, words, " ", base::SKIP_EMPTY | base::TRIM_FIELDS);
    int result = 0;
    for (const std::string& word : words)
        for (unsigned int i = 0; i < count; ++i)
            if (base::equalNoCase(word, names[i]))
                result |= flags[i];
    return result;
}

} // namespace impl

template <>
std::string Xparameter<net::IpAddress>::toString() const
{
    switch (m_state) {
    case XPARAMETER_NONE:
        return std::string();
    case XPARAMETER_UNAVAILABLE:
        return "[UNAVAILABLE]";
    case XPARAMETER_AVAILABLE:
        if (m_value.version() == net::IPV4)
            return m_value.toString();
        return "IPV6:" + m_value.toString();
    }
    TAMRIX_FAIL("unknown Xparameter state");
}

} // namespace smtp
} // namespace tamrix
