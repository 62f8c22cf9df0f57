/*
 * Turns log catalogue identifiers into entry names: it strips the prefix, then turns underscores
 * into hyphens and lower-cases what is left.
 */
#include "liblog/Catalogue.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"

namespace tamrix {
namespace log {
namespace impl {

namespace {

std::string toName(const std::string& rest)
{
    std::string name = rest;
    for (char& c : name)
        if (c == '_')
            c = '-';
    base::lowercaseInPlace(name);
    return name;
}

// WARNING_ is left out on purpose: such names keep the word.
const char* const MESSAGE_PREFIXES[] = {"LOG_",   "DEBUG_",    "INFO_",  "NOTICE_",
                                        "ERROR_", "CRITICAL_", "ALERT_", "EMERGENCY_"};

} // namespace

std::string toSectionName(const std::string& identifier)
{
    TAMRIX_ASSERT(base::startsWith(identifier, "LOG_SECTION_"));
    // 12 is the length of "LOG_SECTION_", so LOG_SECTION_SMTP_IN gives smtp-in.
    return toName(identifier.substr(12));
}

std::string toMessageName(const std::string& identifier)
{
    // Removes the first prefix that matches: NOTICE_SMTP_LISTEN gives smtp-listen,
    // WARNING_DISK_FULL gives warning-disk-full, and an identifier with no prefix is converted
    // whole.
    for (const char* prefix : MESSAGE_PREFIXES)
        if (base::startsWith(identifier, prefix))
            return toName(identifier.substr(std::string(prefix).size()));
    return toName(identifier);
}

} // namespace impl
} // namespace log
} // namespace tamrix
