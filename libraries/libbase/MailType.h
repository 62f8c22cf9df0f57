// The classification of one mail: a major type and an optional minor type
// that says why. Given the two numbers or a text in either style (with the
// aliases of the configuration, any letter case); produces the capitalised
// ("Clean.AlmostEmpty") or lower-case ("clean.almost-empty") name. Unknown
// words fail with debug::InvalidArgumentException; printing a number outside
// the enumerations is an assertion failure.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace base {

namespace mailtypes {

enum MajorType : uint32_t {
    MAJOR_UNKNOWN = 0,
    MAJOR_CLEAN = 1,
    MAJOR_SUSPECT = 2,
    MAJOR_SPAM = 3,
    MAJOR_BULK = 4,
    MAJOR_DANGEROUS = 5,
};

// Each minor type belongs to one major type, named in its text.
enum MinorType : uint32_t {
    MINOR_NORMAL = 0,
    MINOR_EMPTY = 1,
    MINOR_ALMOST_EMPTY = 2,
    MINOR_EMPTY_BODY = 3,
    MINOR_BOUNCE = 4,
    MINOR_ADVERTISEMENT = 5,
    MINOR_PORNOGRAPHY = 6,
    MINOR_VIRUS = 7,
    MINOR_ATTACHMENT = 8,
    MINOR_CODE = 9,
    MINOR_IFRAME = 10,
    MINOR_VIRUS_OUTBREAK = 11,
    MINOR_URL = 12,
    MINOR_URL_COUNT = 13,
    MINOR_EMAIL_COUNT = 14,
    MINOR_SENDER = 15,
    MINOR_USER1 = 16,
    MINOR_USER2 = 17,
    MINOR_USER3 = 18,
    MINOR_USER4 = 19,
    MINOR_USER5 = 20,
    MINOR_USER6 = 21,
    MINOR_USER7 = 22,
    MINOR_USER8 = 23,
    MINOR_USER9 = 24,
};

} // namespace mailtypes

// Any value other than STYLE_CAPITALIZED prints lower case.
enum MailTypeStyle : uint32_t {
    STYLE_LOWERCASE = 0,
    STYLE_CAPITALIZED = 1,
};

class MailType {
public:
    // The minor type is not checked against the major.
    MailType(mailtypes::MajorType majorType, mailtypes::MinorType minorType);

    // The minor's name, or the major's when there is no minor type.
    std::string toString(MailTypeStyle style) const;
    // A minor word is accepted under any major word.
    static MailType fromString(const std::string& text);

    mailtypes::MajorType major;
    mailtypes::MinorType minor;
};

// By major, then minor, numerically: the order of maps keyed by mail type.
inline bool operator<(const MailType& a, const MailType& b)
{
    return a.major != b.major ? a.major < b.major : a.minor < b.minor;
}

} // namespace base
} // namespace tamrix
