/*
 * Converts between the internal base::MailType, a pair of major and minor values, and the
 * protocol's 16-bit code. It also converts between codes and their texts. Every conversion is a
 * linear scan or lookup over three constant tables. toSvproto builds a code arithmetically from
 * MINOR_CODES and the major value. fromSvproto first searches MEANINGS and otherwise decides by
 * the low byte alone. toString and toMailType both scan NAMES, in opposite directions of the
 * mapping.
 */
#include "libsvproto/MailType.h"

#include "libdebug/Assert.h"
#include "libdebug/Exception.h"

#include <cstddef>

namespace tamrix {
namespace svproto {

namespace {

using namespace base::mailtypes;

// One code and its text. Several codes share "unknown", so this table maps texts to codes only in
// the first-match sense.
struct Name {
    MailType code;
    const char* text;
};

// In the order in which toMailType compares the texts; the codes that share
// the text "unknown" follow, so that toString finds them too.
const Name NAMES[] = {
    {MAILTYPE_UNKNOWN, "unknown"},
    {MAILTYPE_CLEAN, "clean"},
    {MAILTYPE_CLEAN_EMPTY, "clean.empty"},
    {MAILTYPE_CLEAN_ALMOST_EMPTY, "clean.almost-empty"},
    {MAILTYPE_CLEAN_EMPTY_BODY, "clean.empty-body"},
    {MAILTYPE_CLEAN_BOUNCE, "clean.bounce"},
    {MAILTYPE_CLEAN_WHITELISTED, "clean.whitelisted"},
    {MAILTYPE_SUSPECT, "suspect"},
    {MAILTYPE_SUSPECT_VIRUS, "suspect.virus"},
    {MAILTYPE_SUSPECT_VIRUS_OUTBREAK, "suspect.virus-outbreak"},
    {MAILTYPE_USER_DEFINED_ATTACHMENT, "user-defined.attachment"},
    {MAILTYPE_USER_DEFINED_CRYPTED_ATTACHMENT, "user-defined.crypted-attachment"},
    {MAILTYPE_SUSPECT_URL, "suspect.url"},
    {MAILTYPE_SUSPECT_URL_COUNT, "suspect.url-count"},
    {MAILTYPE_SUSPECT_MAIL_COUNT, "suspect.mail-count"},
    {MAILTYPE_SUSPECT_SENDER, "suspect.sender"},
    {MAILTYPE_SPAM, "spam"},
    {MAILTYPE_BULK, "bulk"},
    {MAILTYPE_BULK_TRUSTED, "bulk.trusted"},
    {MAILTYPE_BULK_ADVERTISING, "bulk.advertising"},
    {MAILTYPE_BULK_PORN, "bulk.porn"},
    {MAILTYPE_DANGEROUS, "dangerous"},
    {MAILTYPE_DANGEROUS_VIRUS, "dangerous.virus"},
    {MAILTYPE_DANGEROUS_ATTACHMENT, "dangerous.attachment"},
    {MAILTYPE_DANGEROUS_CODE, "dangerous.code"},
    {MAILTYPE_DANGEROUS_IFRAME, "dangerous.iframe"},
    {MAILTYPE_DANGEROUS_VIRUS_OUTBREAK, "dangerous.virus-outbreak"},
    {MAILTYPE_ERROR, "error"},
    {MAILTYPE_BLOCKED, "blocked"},
    {MAILTYPE_UNKNOWN_8, "unknown"},
    {MAILTYPE_UNKNOWN_9, "unknown"},
    {MAILTYPE_UNKNOWN_266, "unknown"},
    {MAILTYPE_UNKNOWN_522, "unknown"},
};

// The high byte of each internal minor type 0 to 15.
const std::uint32_t MINOR_CODES[] = {
    0x00,  // none
    0x01,  // clean.empty
    0x02,  // clean.almost-empty
    0x03,  // clean.empty-body
    0x04,  // clean.bounce
    0x80,  // bulk.advertising
    0x81,  // bulk.porn
    0x01,  // dangerous.virus
    0x02,  // dangerous.attachment
    0x03,  // dangerous.code
    0x04,  // dangerous.iframe
    0x05,  // dangerous.virus-outbreak
    0x80,  // suspect.url
    0x81,  // suspect.url-count
    0x82,  // suspect.mail-count
    0x83,  // suspect.sender
};

// One code with the internal major and minor pair it stands for.
struct Meaning {
    MailType code;
    MajorType major;
    MinorType minor;
};

// The codes with a meaning of their own; all others go by their low byte.
const Meaning MEANINGS[] = {
    {MAILTYPE_CLEAN_EMPTY, MAJOR_CLEAN, MINOR_EMPTY},
    {MAILTYPE_CLEAN_ALMOST_EMPTY, MAJOR_CLEAN, MINOR_ALMOST_EMPTY},
    {MAILTYPE_CLEAN_EMPTY_BODY, MAJOR_CLEAN, MINOR_EMPTY_BODY},
    {MAILTYPE_CLEAN_BOUNCE, MAJOR_CLEAN, MINOR_BOUNCE},
    {MAILTYPE_CLEAN_WHITELISTED, MAJOR_CLEAN, MINOR_NORMAL},
    {MAILTYPE_USER_DEFINED_ATTACHMENT, MAJOR_CLEAN, MINOR_NORMAL},
    {MAILTYPE_USER_DEFINED_CRYPTED_ATTACHMENT, MAJOR_CLEAN, MINOR_NORMAL},
    {MAILTYPE_SUSPECT_VIRUS, MAJOR_DANGEROUS, MINOR_VIRUS},
    {MAILTYPE_SUSPECT_VIRUS_OUTBREAK, MAJOR_DANGEROUS, MINOR_VIRUS_OUTBREAK},
    {MAILTYPE_SUSPECT_URL, MAJOR_SUSPECT, MINOR_URL},
    {MAILTYPE_SUSPECT_URL_COUNT, MAJOR_SUSPECT, MINOR_URL_COUNT},
    {MAILTYPE_SUSPECT_MAIL_COUNT, MAJOR_SUSPECT, MINOR_EMAIL_COUNT},
    {MAILTYPE_SUSPECT_SENDER, MAJOR_SUSPECT, MINOR_SENDER},
    {MAILTYPE_BULK_TRUSTED, MAJOR_BULK, MINOR_NORMAL},
    {MAILTYPE_BULK_ADVERTISING, MAJOR_BULK, MINOR_ADVERTISEMENT},
    {MAILTYPE_BULK_PORN, MAJOR_BULK, MINOR_PORNOGRAPHY},
    {MAILTYPE_DANGEROUS_VIRUS, MAJOR_DANGEROUS, MINOR_VIRUS},
    {MAILTYPE_DANGEROUS_ATTACHMENT, MAJOR_DANGEROUS, MINOR_ATTACHMENT},
    {MAILTYPE_DANGEROUS_CODE, MAJOR_DANGEROUS, MINOR_CODE},
    {MAILTYPE_DANGEROUS_IFRAME, MAJOR_DANGEROUS, MINOR_IFRAME},
    {MAILTYPE_DANGEROUS_VIRUS_OUTBREAK, MAJOR_DANGEROUS, MINOR_VIRUS_OUTBREAK},
};

} // namespace

MailType toSvproto(const base::MailType& type)
{
    // The minor value indexes MINOR_CODES directly, so any value from 16 up is rejected before the
    // lookup.
    const std::uint32_t minor = type.minor;
    if (minor >= sizeof(MINOR_CODES) / sizeof(MINOR_CODES[0]))
        TAMRIX_FAIL("unknown minor type: %d", static_cast<int>(minor));
    const std::uint32_t major = type.major;
    if (major > MAJOR_DANGEROUS)
        TAMRIX_FAIL("unknown major type: %d", static_cast<int>(major));
    // The major goes unchanged into the low byte and the minor's refinement into the high byte.
    // For example, a major of value 2 with minor index 13 (0x81) gives (0x81 << 8) | 2 = 0x8102,
    // MAILTYPE_SUSPECT_URL_COUNT. The minor is not checked against the major.
    return static_cast<MailType>((MINOR_CODES[minor] << 8) | major);
}

base::MailType fromSvproto(const MailType& code)
{
    // The table is searched first because these codes mean something other than their low byte.
    // For example, 0x0102 (suspect.virus) becomes the dangerous major with the virus minor,
    // although its low byte is 2.
    for (const Meaning& meaning : MEANINGS)
        if (meaning.code == code)
            return base::MailType(meaning.major, meaning.minor);
    // Only the low byte is looked at here, so an unlisted high byte is ignored. 0x0503 becomes
    // major 3 with the normal minor, 0x010A becomes unknown, 0x0007 becomes suspect, and 0x0006
    // (error) reaches the throw.
    switch (code & 0xff) {
    case 0:
    case 8:
    case 9:
    case 10:
        return base::MailType(MAJOR_UNKNOWN, MINOR_NORMAL);
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return base::MailType(static_cast<MajorType>(code & 0xff), MINOR_NORMAL);
    case 7:
        return base::MailType(MAJOR_SUSPECT, MINOR_NORMAL);
    default:
        throw debug::InvalidArgumentException("bad mail type " + std::to_string(static_cast<std::uint32_t>(code)),
                                              __FILE__, __LINE__);
    }
}

std::string toString(MailType code)
{
    // Each code occurs once in NAMES, so the first match is the only match.
    for (const Name& name : NAMES)
        if (name.code == code)
            return name.text;
    TAMRIX_FAIL("unknown mail type: %d", static_cast<int>(code));
}

MailType toMailType(const std::string& text)
{
    // The first matching text wins. "unknown" therefore always yields MAILTYPE_UNKNOWN, never the
    // four later codes with the same text.
    for (const Name& name : NAMES)
        if (text == name.text)
            return name.code;
    TAMRIX_FAIL("unknown mail type: `%s'", text.c_str());
}

} // namespace svproto
} // namespace tamrix
