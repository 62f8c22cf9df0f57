// The tolerance bits of the MIME parser, used as
// base::BitFlags<ParserFlags, 32>; a set bit makes the parser accept more.
// PARSER_ALL is every bit the parser knows.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace mime {

enum ParserFlags {
    // A header line that does not parse ends the header; it and all after it
    // become the body. Unset: "Invalid mime header".
    PARSER_SKIP_INVALID_HEADER = 0,
    // An outer delimiter may end an unclosed inner multipart, and a multipart
    // may end with the data. Unset: "Missing mime boundary".
    PARSER_ALLOW_MISSING_BOUNDARY = 1,
    // Parts and embedded messages may lack Content-Type. Unset: "Missing
    // Content-Type header".
    PARSER_ALLOW_MISSING_CONTENT_TYPE = 2,
    // No MIME-Version check on a top-level multipart.
    PARSER_SKIP_MIME_VERSION_CHECK = 3,
    // Field names are any run of characters other than tab, CR, LF, blank
    // and colon, instead of letters and digits joined by hyphens.
    PARSER_LENIENT_HEADER_NAMES = 4,
};

typedef base::BitFlags<ParserFlags, 32> ParserFlagSet;

inline ParserFlagSet operator|(ParserFlags a, ParserFlags b)
{
    ParserFlagSet flags(a);
    flags.set(b);
    return flags;
}

// Every tolerance bit set.
inline ParserFlagSet allParserFlags()
{
    return PARSER_SKIP_INVALID_HEADER | PARSER_ALLOW_MISSING_BOUNDARY |
           PARSER_ALLOW_MISSING_CONTENT_TYPE | PARSER_SKIP_MIME_VERSION_CHECK |
           PARSER_LENIENT_HEADER_NAMES;
}

} // namespace mime
} // namespace tamrix
