/*
 * Looks a mail type's major value up in one table of word and sentence. Both public functions go
 * through headerTextOf and share its bounds check; the long one also appends the information page.
 */
#include "libsdkbase/HeaderTexts.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sdkbase {

const char* const HEADER_INFORMATION_PAGE = "https://www.tamrix.com/sorvane/mailtypes";

namespace {

struct HeaderText {
    const char* word;
    const char* sentence;
};

// Row i serves major value i. Rows 0 and 1 are identical, so both values give the clean texts.
const HeaderText HEADER_TEXTS[] = {
    {"clean", "This mail is considered clean"},
    {"clean", "This mail is considered clean"},
    {"suspect", "This mail is considered suspect"},
    {"spam", "This mail is identified as spam"},
    {"bulk", "This mail is sent in bulk"},
    {"dangerous", "This mail contains potentially dangerous content"},
};

const HeaderText& headerTextOf(const base::MailType& type)
{
    // The table has six rows, so a major value of 6 or more fails here instead of reading past the
    // table.
    if (type.major >= sizeof(HEADER_TEXTS) / sizeof(HEADER_TEXTS[0]))
        TAMRIX_FAIL("invalid major mail type");
    return HEADER_TEXTS[type.major];
}

} // namespace

std::string toShortHeader(const base::MailType& type)
{
    return headerTextOf(type).word;
}

std::string toLongHeader(const base::MailType& type)
{
    return std::string(headerTextOf(type).sentence) + " (visit " + HEADER_INFORMATION_PAGE +
           " for further information)";
}

} // namespace sdkbase
} // namespace tamrix
