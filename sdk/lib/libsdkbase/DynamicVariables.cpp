// The entries and the maps share this file, so that a static link that
// takes in one takes in all, and the maps are built after the entries
// (declaration order within one file).
#include "libsdkbase/DynamicVariables.h"

#include "libbase/MapLiteral.h"

// An entry named after its identifier; the identifier must start with the
// prefix.
#define TAMRIX_DYNAMIC_VARIABLE(type, identifier, prefix, value, description)       \
    const DynamicVariable<type> identifier(                                         \
        value, DynamicVariableInfo(base::toVariableName(#identifier, prefix), description))

namespace tamrix {
namespace sdkbase {

namespace {
// Every identifier must begin with one of these prefixes; toVariableName receives the prefix along
// with the stringified identifier to build the entry's name.
const char* const DYNAMIC_PREFIX = "DYNAMIC_";
const char* const VORLAPIN_PREFIX = "VORLAPIN_";
} // namespace

// Each line defines one const global holding its default value and an info with the derived name
// and the description. The identifier also serves as its lookup key in the maps below, so renaming
// an entry means renaming its key too.
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MAX_MAIL_SIZE, DYNAMIC_PREFIX, 2000000,
                        "Maximum size of mail to scan");
// 300 seconds between update requests, which is five minutes.
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_UPDATE_INTERVAL, DYNAMIC_PREFIX, 300,
                        "Update request frequency in seconds");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE, DYNAMIC_PREFIX, 60,
                        "Minimal number of non-zero bits in a reported simcode");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_SIMCODE_MIN_LINES, DYNAMIC_PREFIX, 40,
                        "Minimal number of lines of text to include in simcode");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_SIMCODE_MAX_EMPTY_LINES, DYNAMIC_PREFIX, 10,
                        "Number of consecutive empty lines to stop simcode calculation");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_SIMCODE_MAX_WORD_LENGTH, DYNAMIC_PREFIX, 30,
                        "Number of characters to assume hashbuster");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MIN_COLORS_TO_TRUST_SIMCODE, DYNAMIC_PREFIX, 3,
                        "Minimal number of colors in a reported simcode");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_CLEAN_ALMOST_EMPTY_SIZE, DYNAMIC_PREFIX, 12,
                        "Reported size limit for 'almost empty' classification");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MIN_IMAGE_WIDTH, DYNAMIC_PREFIX, 0, "Minimum image width");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MIN_IMAGE_HEIGHT, DYNAMIC_PREFIX, 0, "Minimum image height");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MAX_IMAGE_HEIGHT, DYNAMIC_PREFIX, 10000, "Maximum image height");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MAX_IMAGE_WIDTH, DYNAMIC_PREFIX, 10000, "Maximum image width");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MAX_SCAN_RECURSION_DEPTH, DYNAMIC_PREFIX, 20,
                        "Maximum converter recursion depth");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MAX_SCAN_ATTACHMENTS, DYNAMIC_PREFIX, 50,
                        "Maximum number of attachments to scan");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MIN_SUSPECT_URL_COUNT, DYNAMIC_PREFIX, 10,
                        "Minimum link counter for suspect category");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MIN_SUSPECT_MAIL_COUNT, DYNAMIC_PREFIX, 4,
                        "Minimum simcode counter for suspect category");
// 3600 seconds, which is one hour.
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MAX_OUTBREAK_AGE, DYNAMIC_PREFIX, 3600,
                        "Maximum simcode age for outbreak classification in seconds");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MIN_OUTBREAK_COUNT, DYNAMIC_PREFIX, 10,
                        "Minimum simcode counter for outbreak classification");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_MAX_LINKS_PER_EXTRACTOR, DYNAMIC_PREFIX, 32,
                        "Maximum number of links extracted by a single extractor");
// The two minimum-digit entries share a description but have defaults of 7 and 8; they are
// separate variables, and each can be overridden on its own.
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_NUMBER_NEW_MIN_DIGITS, DYNAMIC_PREFIX, 7,
                        "Minimal number of digits in a telephone number");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_NUMBER_MIN_DIGITS, DYNAMIC_PREFIX, 8,
                        "Minimal number of digits in a telephone number");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_NUMBER_MAX_DIGITS, DYNAMIC_PREFIX, 24,
                        "Maximal number of digits in a telephone number");
TAMRIX_DYNAMIC_VARIABLE(int, DYNAMIC_NUMBER_AVG_DIGITS, DYNAMIC_PREFIX, 10,
                        "Average number of digits in a telephone number");
TAMRIX_DYNAMIC_VARIABLE(
    int, DYNAMIC_NUMBER_MAX_NON_DIGITS, DYNAMIC_PREFIX, 2,
    "Maximal number of consequent non-digits that are ignored in a telephone number");
// The only entry with the other prefix. Its full identifier is still its key in the int map.
TAMRIX_DYNAMIC_VARIABLE(int, VORLAPIN_EMAIL_DOMAIN_CHECK, VORLAPIN_PREFIX, 0,
                        "Mode for mail domain checking");
// The only string entry. Its default matches 2 to 7 ASCII letters.
TAMRIX_DYNAMIC_VARIABLE(std::string, DYNAMIC_LINKS_TLD_REGEX, DYNAMIC_PREFIX, "[A-Za-z]{2,7}",
                        "Regex describing top level domains in the extracted links");

// The keys are spelt out by hand and must equal the identifiers exactly, since downloaded values
// are looked up by full identifier. An entry defined above but missing here could only ever keep
// its default; each int entry above appears here once. Because the entries come first in this file
// and initialisation follows declaration order, they are constructed before the map that points to
// them.
const std::map<std::string, const DynamicVariable<int>*> DYNAMIC_INT_VARIABLES =
    base::MapLiteral<std::string, const DynamicVariable<int>*>()
        ("DYNAMIC_MAX_MAIL_SIZE", &DYNAMIC_MAX_MAIL_SIZE)
        ("DYNAMIC_UPDATE_INTERVAL", &DYNAMIC_UPDATE_INTERVAL)
        ("DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE", &DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE)
        ("DYNAMIC_SIMCODE_MIN_LINES", &DYNAMIC_SIMCODE_MIN_LINES)
        ("DYNAMIC_SIMCODE_MAX_EMPTY_LINES", &DYNAMIC_SIMCODE_MAX_EMPTY_LINES)
        ("DYNAMIC_SIMCODE_MAX_WORD_LENGTH", &DYNAMIC_SIMCODE_MAX_WORD_LENGTH)
        ("DYNAMIC_MIN_COLORS_TO_TRUST_SIMCODE", &DYNAMIC_MIN_COLORS_TO_TRUST_SIMCODE)
        ("DYNAMIC_CLEAN_ALMOST_EMPTY_SIZE", &DYNAMIC_CLEAN_ALMOST_EMPTY_SIZE)
        ("DYNAMIC_MIN_IMAGE_WIDTH", &DYNAMIC_MIN_IMAGE_WIDTH)
        ("DYNAMIC_MIN_IMAGE_HEIGHT", &DYNAMIC_MIN_IMAGE_HEIGHT)
        ("DYNAMIC_MAX_IMAGE_HEIGHT", &DYNAMIC_MAX_IMAGE_HEIGHT)
        ("DYNAMIC_MAX_IMAGE_WIDTH", &DYNAMIC_MAX_IMAGE_WIDTH)
        ("DYNAMIC_MAX_SCAN_RECURSION_DEPTH", &DYNAMIC_MAX_SCAN_RECURSION_DEPTH)
        ("DYNAMIC_MAX_SCAN_ATTACHMENTS", &DYNAMIC_MAX_SCAN_ATTACHMENTS)
        ("DYNAMIC_MIN_SUSPECT_URL_COUNT", &DYNAMIC_MIN_SUSPECT_URL_COUNT)
        ("DYNAMIC_MIN_SUSPECT_MAIL_COUNT", &DYNAMIC_MIN_SUSPECT_MAIL_COUNT)
        ("DYNAMIC_MAX_OUTBREAK_AGE", &DYNAMIC_MAX_OUTBREAK_AGE)
        ("DYNAMIC_MIN_OUTBREAK_COUNT", &DYNAMIC_MIN_OUTBREAK_COUNT)
        ("DYNAMIC_MAX_LINKS_PER_EXTRACTOR", &DYNAMIC_MAX_LINKS_PER_EXTRACTOR)
        ("DYNAMIC_NUMBER_NEW_MIN_DIGITS", &DYNAMIC_NUMBER_NEW_MIN_DIGITS)
        ("DYNAMIC_NUMBER_MIN_DIGITS", &DYNAMIC_NUMBER_MIN_DIGITS)
        ("DYNAMIC_NUMBER_MAX_DIGITS", &DYNAMIC_NUMBER_MAX_DIGITS)
        ("DYNAMIC_NUMBER_AVG_DIGITS", &DYNAMIC_NUMBER_AVG_DIGITS)
        ("DYNAMIC_NUMBER_MAX_NON_DIGITS", &DYNAMIC_NUMBER_MAX_NON_DIGITS)
        ("VORLAPIN_EMAIL_DOMAIN_CHECK", &VORLAPIN_EMAIL_DOMAIN_CHECK);

// Holds the single string entry; a new string entry must be added here to be overridable.
const std::map<std::string, const DynamicVariable<std::string>*> DYNAMIC_STRING_VARIABLES =
    base::MapLiteral<std::string, const DynamicVariable<std::string>*>()
        ("DYNAMIC_LINKS_TLD_REGEX", &DYNAMIC_LINKS_TLD_REGEX);

} // namespace sdkbase
} // namespace tamrix

#undef TAMRIX_DYNAMIC_VARIABLE
