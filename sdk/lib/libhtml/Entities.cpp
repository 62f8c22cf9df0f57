/*
 * Builds the table of named references once, at static initialisation, and decodes one reference
 * from a stream into one byte. buildEntities fills the map from three sources: a few single names,
 * the Latin-1 names in code order, and rows of names that share one byte. decode reads the numeric
 * and named forms and reports where it stopped through Failure; decodeEntity turns each failure
 * into an exception, while tryDecodeEntity only reports success.
 */
#include "libhtml/Entities.h"

#include "libdebug/Exception.h"
#include "libhtml/Ascii.h"
#include "libhtml/MemoryStream.h"
#include "libhtml/ParseFailure.h"

#include <string_view>

namespace tamrix {
namespace html {

namespace {

typedef base::MapLiteral<std::string, char, std::less<>> Entities;

EntityMap buildEntities()
{
    Entities map;
    map("lt", '<')("gt", '>')("amp", '&')("quot", '"')("euro", '\x80')("nbsp", ' ');

    // U+00A1 to U+00FF in order, 0xAF named hibar.
    static const char* const LATIN1[] = {
        "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
        "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "hibar",  "deg",
        "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",
        "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
        "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave",
        "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",
        "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash",
        "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave",
        "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave",
        "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
        "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash",
        "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
    // Each name takes the next byte in turn, so the 95 names fill 0xA1 through 0xFF.
    int code = 0xA1;
    for (const char* name : LATIN1)
        map(name, static_cast<char>(code++));

    map("lchevron", '\xAB')("rchevron", '\xBB');

    // The other characters, by the ASCII byte they read as.
    static const struct {
        char byte;
        // Rows name fewer than eight entries; the rest of each array is null, which the loop below
        // skips.
        const char* names[8];
    } LOOK_ALIKES[] = {
        {' ', {"ensp", "emsp", "thinsp", "zwnj", "zwj", "lrm", "rlm"}},
        {'"', {"Prime", "ldquo", "rdquo", "bdquo"}},
        {'%', {"permil"}},
        {'\'', {"prime", "lsquo", "rsquo"}},
        {'(', {"lsaquo"}},
        {')', {"rsaquo"}},
        {'*', {"lowast"}},
        {',', {"sbquo"}},
        {'-', {"minus", "harr", "crarr", "oline", "ndash", "mdash"}},
        {'.', {"there4", "sdot", "bull", "hellip"}},
        {'/', {"frasl"}},
        {'8', {"prop", "infin"}},
        {'<', {"ang", "le", "lang", "larr", "lArr"}},
        {'=', {"cong", "asymp", "ne", "equiv", "hArr"}},
        {'>', {"ge", "rang", "rarr", "rArr"}},
        {'A', {"and", "cap", "Alpha"}},
        {'B', {"Beta"}},
        {'C', {"sub", "nsub", "sube"}},
        {'D', {"sup", "supe", "Delta"}},
        {'E', {"exist", "isin", "notin", "ni", "sum", "Epsilon", "Sigma"}},
        {'H', {"Eta"}},
        {'I', {"Iota"}},
        {'J', {"image"}},
        {'K', {"Kappa"}},
        {'L', {"perp", "lfloor", "rfloor", "Lambda"}},
        {'M', {"Mu"}},
        {'N', {"Nu"}},
        {'O', {"empty", "oplus", "otimes", "loz", "OElig", "Theta", "Omicron", "Omega"}},
        {'P', {"Pi", "Rho", "Phi"}},
        {'R', {"real"}},
        {'S', {"int", "Scaron"}},
        {'T', {"lceil", "rceil", "trade", "Gamma", "Tau"}},
        {'U', {"cup"}},
        {'V', {"forall", "nabla", "radic", "or"}},
        {'X', {"alefsym", "Xi", "Chi"}},
        {'Y', {"Yuml", "Upsilon", "Psi", "upsih"}},
        {'Z', {"Zeta"}},
        {'^', {"uarr", "uArr", "circ"}},
        {'a', {"alpha"}},
        {'b', {"beta"}},
        {'c', {"sigmaf"}},
        {'d', {"part", "delta"}},
        {'e', {"epsilon"}},
        {'f', {"fnof"}},
        {'i', {"iota"}},
        {'k', {"kappa"}},
        {'l', {"lambda"}},
        {'n', {"eta"}},
        {'o', {"oelig", "theta", "omicron", "sigma"}},
        {'p', {"pi", "rho", "phi"}},
        {'s', {"scaron"}},
        {'t', {"dagger", "Dagger", "tau", "thetasym"}},
        {'u', {"mu", "upsilon"}},
        {'v', {"darr", "dArr", "nu"}},
        {'w', {"omega", "piv"}},
        {'x', {"xi", "chi"}},
        {'y', {"weierp", "gamma", "psi"}},
        {'z', {"zeta"}},
        {'~', {"prod", "sim", "spades", "clubs", "hearts", "diams", "tilde"}},
    };
    // Every name in a row maps to that row's byte.
    for (const auto& row : LOOK_ALIKES)
        for (const char* name : row.names)
            if (name)
                map(name, row.byte);
    return map;
}

// Only DECODED is success; each other value names where decoding stopped.
enum Failure {
    DECODED,
    AMPERSAND_EXPECTED,
    EMPTY_SEQUENCE,
    INVALID_ENTITY,
    SEMICOLON_EXPECTED,
    NUMERIC_OVERFLOW
};

// The decoding itself; the stream stands after what was read.
Failure decode(MemoryStream& stream, unsigned char& decoded)
{
    // A missing "&" still steps over one byte.
    if (stream.peek() != '&') {
        stream.skip();
        return AMPERSAND_EXPECTED;
    }
    stream.skip();
    // data is the start of the whole buffer, not the position, so data + start below addresses the
    // name.
    const char* data = stream.data();
    if (stream.peek() == '#') {
        stream.skip();
        // Decimal unless "x" or "X" follows the "#".
        unsigned int base = 10;
        if (stream.peek() == 'x' || stream.peek() == 'X') {
            stream.skip();
            base = 16;
        }
        // start marks the first digit, so an empty digit run is told apart from a number: "&#;"
        // gives EMPTY_SEQUENCE.
        const std::uint64_t start = stream.tell();
        std::uint64_t value = 0;
        bool overflow = false;
        for (;;) {
            const int c = stream.peek();
            int digit;
            if (ascii::isDigit(c))
                digit = c - '0';
            else if (base == 16 && ascii::isHexDigit(c))
                digit = ascii::toLower(static_cast<char>(c)) - 'a' + 10;
            else
                break;
            value = value * base + static_cast<unsigned int>(digit);
            // Once the value passes 0xFFFFFFFF it is pinned just above it, so later digits cannot
            // wrap the 64-bit value (pinned * 16 + 15 still fits); the digits are still consumed.
            if (value > 0xFFFFFFFFu) {
                overflow = true;
                value = 0xFFFFFFFFu + std::uint64_t(1);
            }
            stream.skip();
        }
        // Emptiness is checked before overflow; either way the stream stands after the digits.
        if (stream.tell() == start)
            return EMPTY_SEQUENCE;
        if (overflow)
            return NUMERIC_OVERFLOW;
        // A missing ";" also consumes the byte found in its place: "&#65x" stops after the "x".
        if (stream.peek() != ';') {
            stream.skip();
            return SEMICOLON_EXPECTED;
        }
        stream.skip();
        // Values up to 254 become that byte and larger ones "?": "&#65;" and "&#x41;" both give
        // 65, "&#300;" gives "?".
        decoded = value <= 254 ? static_cast<unsigned char>(value) : '?';
        return DECODED;
    }
    const std::uint64_t start = stream.tell();
    // A name is a run of ASCII letters, so a digit ends it: "&copy2024" reads the name "copy".
    while (ascii::isAlpha(stream.peek()))
        stream.skip();
    if (stream.tell() == start)
        return EMPTY_SEQUENCE;
    const std::string_view name(data + start, stream.tell() - start);
    // std::less<> lets the map be searched with a std::string_view, without building a string.
    const EntityMap::const_iterator found = ENTITY_MAP.find(name);
    const bool semicolon = stream.peek() == ';';
    // A known name needs no ";", while an unknown one is accepted only with ";" and decodes to
    // "?". Without ";" the byte after the name stays unread.
    if (found == ENTITY_MAP.end() && !semicolon)
        return INVALID_ENTITY;
    if (semicolon)
        stream.skip();
    decoded = found == ENTITY_MAP.end() ? '?' : static_cast<unsigned char>(found->second);
    return DECODED;
}

} // namespace

// Built once at static initialisation from buildEntities.
const EntityMap ENTITY_MAP = buildEntities();

bool tryDecodeEntity(MemoryStream& stream, unsigned char& decoded)
{
    // Any failure, numeric overflow included, gives false; decode writes decoded only on success.
    return decode(stream, decoded) == DECODED;
}

unsigned char decodeEntity(MemoryStream& stream)
{
    // Initialised because decode writes it only on success.
    unsigned char decoded = 0;
    switch (decode(stream, decoded)) {
    case DECODED:
        return decoded;
    case AMPERSAND_EXPECTED:
        throw ParseFailure("'&' expected", __FILE__, __LINE__);
    case EMPTY_SEQUENCE:
        throw ParseFailure("Empty sequence", __FILE__, __LINE__);
    case INVALID_ENTITY:
        throw ParseFailure("Invalid entity", __FILE__, __LINE__);
    case SEMICOLON_EXPECTED:
        throw ParseFailure("';' expected", __FILE__, __LINE__);
    case NUMERIC_OVERFLOW:
        // Overflow leaves the switch for the exception below, which is not a ParseFailure.
        break;
    }
    throw debug::OutOfRangeException("numeric overflow", __FILE__, __LINE__);
}

} // namespace html
} // namespace tamrix
