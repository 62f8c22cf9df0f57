/*
 * Reads a DateTime from text by a strftime-like pattern. Parser walks the pattern and the text
 * together: literals must match, and each directive stores what it reads in a Field that records
 * whether it was set, or in the fraction and zone members. combine() then resolves those fields
 * against each other and against the defaults (century with short year, day of year, 12-hour
 * clock) and builds the DateTime at the parsed or default offset. Failures surface as
 * DateTimeError, and run() must finish before combine().
 */
#include "libbase/DateTime.h"

#include "libbase/Ascii.h"
#include "libbase/Convert.h"
#include "libbase/DateTimeError.h"
#include "libdebug/Exception.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace tamrix {
namespace base {

namespace {

struct ZoneName {
    const char* name;
    // Hours and minutes east of UTC, as +HHMM.
    int32_t hhmm;
};

// Searched in order within each length; the first match wins, so repeated
// names further down are never reached.
const ZoneName ZONES_2[] = {{"UT", 0}, {"NT", -230}};

// Three-letter names; an hhmm such as -230 means two hours thirty minutes west of UTC.
const ZoneName ZONES_3[] = {
    {"UTC", 0},    {"GMT", 0},    {"CDT", -500},  {"CST", -600},  {"EDT", -400},  {"EST", -500},
    {"MDT", -600}, {"MST", -700}, {"PDT", -700},  {"PST", -800},  {"EAT", 300},   {"EET", 200},
    {"CAT", 200},  {"CET", 100},  {"ACT", 800},   {"ADT", -300},  {"AST", -400},  {"WAT", 100},
    {"WET", 0},    {"AFT", 430},  {"AMT", 400},   {"ART", -300},  {"AST", 300},   {"AST", 400},
    {"AST", 300},  {"AZT", 400},  {"BDT", 800},   {"BIT", -1200}, {"BOT", -400},  {"BRT", -300},
    {"BST", 600},  {"BST", 100},  {"BTT", 600},   {"CCT", 630},   {"CKT", -1000}, {"CLT", -400},
    {"COT", -500}, {"CST", 800},  {"CVT", -100},  {"CXT", 700},   {"DFT", 100},   {"ECT", -400},
    {"ECT", -500}, {"FJT", 1200}, {"GIT", -900},  {"GST", -200},  {"GYT", -400},  {"FKT", -400},
    {"GET", 400},  {"GFT", -300}, {"MIT", -830},  {"MSD", 400},   {"MSK", 300},   {"MST", 800},
    {"MST", 600},  {"MUT", 400},  {"NDT", -130},  {"NFT", 1130},  {"NPT", 545},   {"NST", -230},
    {"HKT", 800},  {"HMT", 500},  {"HST", -1000}, {"IST", 530},   {"IST", 100},   {"IST", 200},
    {"JST", 900},  {"KST", 900},  {"PKT", 500},   {"PST", 800},   {"RET", 400},   {"SBT", 1100},
    {"SCT", 400},  {"SLT", 530},  {"SST", -1100}, {"SST", 800},   {"THA", 700},   {"UYT", -300},
    {"VET", -330},
};

const ZoneName ZONES_4[] = {
    {"CEDT", 200},  {"CEST", 200},  {"ACDT", 1030}, {"ACST", 930},  {"AEDT", 1100}, {"AEST", 1000},
    {"AKDT", -800}, {"AKST", -900}, {"AMST", 500},  {"AWDT", 900},  {"AWST", 800},  {"BIOT", 600},
    {"CIST", -800}, {"CLST", -300}, {"COST", -400}, {"CHST", 1000}, {"EAST", -600}, {"EEDT", 300},
    {"EEST", 300},  {"FKST", -300}, {"GALT", -600}, {"GILT", 1200}, {"HADT", -900}, {"HAST", -1000},
    {"IRKT", 800},  {"IRST", 330},  {"KRAT", 700},  {"LHST", 1030}, {"LINT", 1400}, {"MAGT", 1100},
    {"OMST", 600},  {"PETT", 1200}, {"PHOT", 1300}, {"SAMT", 400},  {"SAST", 200},  {"TAHT", -1000},
    {"UYST", -200}, {"VLAT", 1000}, {"WEDT", 100},  {"WEST", 100},  {"YAKT", 900},  {"YEKT", 500},
};

const ZoneName ZONES_5[] = {{"AZOST", -100}, {"CHAST", 1245}};

// Pairs a table with its length so namedZone can walk the four tables, one per name length, in a
// single loop.
struct ZoneTable {
    const ZoneName* entries;
    std::size_t count;
};

// Takes the length from the array type, so adding a row needs no separate count kept in step.
template <std::size_t N>
ZoneTable table(const ZoneName (&entries)[N])
{
    return ZoneTable{entries, N};
}

// Splits hours and minutes on the magnitude so the sign covers both: -230 gives 2*3600 + 30*60 =
// 9000, then -9000.
int32_t offsetSeconds(int32_t hhmm)
{
    const int32_t sign = hhmm < 0 ? -1 : 1;
    const int32_t magnitude = hhmm < 0 ? -hhmm : hhmm;
    return sign * ((magnitude / 100) * 3600 + (magnitude % 100) * 60);
}

// The epoch of the 100-nanosecond count, 1601-01-01, in Unix seconds.
const int64_t SECONDS_1601_TO_EPOCH = 11644473600LL;
// The count of 100-nanosecond ticks in one second.
const int64_t TICKS_PER_SECOND = 10000000LL;
// Caps the digits read for an epoch count and for a fraction.
const std::size_t MAX_DIGITS = 19;

// Marked noreturn so name() and militaryZone() may end a path on it without producing a value.
[[noreturn]] void fail(const std::string& reason)
{
    throw DateTimeError(reason, __FILE__, __LINE__);
}

// A field read from the text, with whether the pattern set it.
struct Field {
    // The set flag keeps a parsed zero apart from a field the pattern never named.
    Field() : value(0), set(false) {}
    void assign(int64_t v)
    {
        value = v;
        set = true;
    }
    int64_t value;
    bool set;
};

// Holds only a reference to the text, so the text must outlive the parser; parse() keeps both
// within one call. m_pos only moves forward.
class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text), m_pos(0) {}

    void run(const std::string& pattern);
    DateTime combine(const DateTime& defaults) const;

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    unsigned char current() const { return static_cast<unsigned char>(m_text[m_pos]); }

    void directive(char letter);
    void literal(char expected);
    void blanks();
    int64_t digits(std::size_t minimum, std::size_t maximum);
    // Digits after a decimal point, as a fraction of one.
    double fraction();
    int64_t number(std::size_t count, int64_t low, int64_t high);
    // Index into the table of the first name the text begins with.
    int32_t name(const char* const* names, int32_t count);
    void ampm();
    void epoch(char letter);
    void zone();
    void numericOffset(int32_t* offset, std::string* zoneName);
    bool namedZone();
    void militaryZone();

    const std::string& m_text;
    std::size_t m_pos;

    // The year fields are kept apart so combine() can reject a pattern that gives both %Y and %C
    // or %y.
    Field m_year;
    Field m_century;
    Field m_shortYear;
    Field m_yearday;
    Field m_month;
    Field m_day;
    Field m_hour;
    Field m_hour12;
    Field m_ampm;
    Field m_minute;
    Field m_second;
    // Kept apart from m_second so %f, or an epoch fraction, adds to whole seconds read by another
    // directive.
    bool m_hasFraction = false;
    double m_fraction = 0.0;
    // Once a zone directive or an epoch directive has run, m_zone and m_offset replace the
    // defaults' zone and offset.
    bool m_hasZone = false;
    std::string m_zone;
    int32_t m_offset = 0;
};

// Walks the pattern once, consuming text as it goes; text left after the pattern ends is not
// checked. A blank in the pattern consumes one character of text.
void Parser::run(const std::string& pattern)
{
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (ascii::isSpace(static_cast<unsigned char>(c))) {
            if (atEnd())
                fail("Literal expected, EOF seen");
            ++m_pos;
        } else if (c != '%') {
            literal(c);
        } else {
            // A lone '%' at the end of the pattern has no letter to dispatch.
            if (i + 1 == pattern.size())
                fail("Unterminated format specifier");
            const char letter = pattern[++i];
            // Any debug::Exception from a directive is rethrown as a DateTimeError whose text
            // names the letter, such as "Format 'd': ...", keeping the original file and line.
            try {
                directive(letter);
            } catch (const debug::Exception& e) {
                throw DateTimeError("Format '" + std::string(1, letter) + "': " + e.message(),
                                    e.file(), e.line());
            }
        }
    }
}

// Matches one character exactly, case included.
void Parser::literal(char expected)
{
    if (atEnd())
        fail("Literal expected, EOF seen");
    if (m_text[m_pos] != expected)
        fail("Invalid character: Expected '" + std::string(1, expected) + "', seen '" +
             std::string(1, m_text[m_pos]) + "'");
    ++m_pos;
}

// One or more white-space characters.
void Parser::blanks()
{
    // Needs at least one blank, then swallows the whole run, so "%c" accepts padded fields.
    if (atEnd() || !ascii::isSpace(current()))
        fail("Whitespace expected");
    while (!atEnd() && ascii::isSpace(current()))
        ++m_pos;
}

// Reads greedily up to maximum digits and fails below minimum; no sign is accepted. With (1, 4),
// "20245" yields 2024 and leaves "5" in the text.
int64_t Parser::digits(std::size_t minimum, std::size_t maximum)
{
    const std::size_t start = m_pos;
    while (m_pos - start < maximum && !atEnd() && ascii::isDigit(current()))
        ++m_pos;
    if (m_pos - start < minimum)
        fail("Not enough digits");
    return strtoi<int64_t>(m_text.substr(start, m_pos - start), 10);
}

// Parses the digits after "0.", so "25" gives 0.25 and "5" gives 0.5.
double Parser::fraction()
{
    const std::size_t start = m_pos;
    while (m_pos - start < MAX_DIGITS && !atEnd() && ascii::isDigit(current()))
        ++m_pos;
    if (m_pos == start)
        fail("Not enough digits");
    return strtof<double>("0." + m_text.substr(start, m_pos - start));
}

// Exactly count digits, then a range check: %d on "7 " fails for too few digits, and "32" fails
// the range.
int64_t Parser::number(std::size_t count, int64_t low, int64_t high)
{
    const int64_t value = digits(count, count);
    if (value < low || value > high)
        fail("Digit out-of-range");
    return value;
}

// Compares case-insensitively against each name in table order and consumes only the matched
// name's length, leaving any longer word's rest for the next pattern item. The failure message
// quotes the table's first name.
int32_t Parser::name(const char* const* names, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const std::string candidate = names[i];
        // A name longer than the rest of the text is skipped rather than read past the end.
        if (m_text.size() - m_pos < candidate.size())
            continue;
        bool equal = true;
        for (std::size_t k = 0; equal && k < candidate.size(); ++k)
            equal = ascii::toLower(m_text[m_pos + k]) == ascii::toLower(candidate[k]);
        if (equal) {
            m_pos += candidate.size();
            return i;
        }
    }
    fail("Name expected, like '" + std::string(names[0]) + "'");
}

// Accepts "am" or "pm" in any case and stores the hours to add: 12 for PM, 0 for AM.
void Parser::ampm()
{
    if (atEnd())
        fail("AM/PM expected");
    const char first = ascii::toLower(m_text[m_pos]);
    if (first != 'a' && first != 'p')
        fail("AM/PM expected");
    ++m_pos;
    if (atEnd() || ascii::toLower(m_text[m_pos]) != 'm')
        fail("AM/PM expected");
    ++m_pos;
    m_ampm.assign(first == 'p' ? 12 : 0);
}

// "%s", "%q" and "%Q": every field from a count of seconds, in UTC.
void Parser::epoch(char letter)
{
    // %s stops at the integer; %q and %Q also take a '.' followed by at least one digit as the
    // fraction, and a '.' without a digit stays in the text.
    int64_t seconds = digits(1, MAX_DIGITS);
    if (letter != 's' && m_pos + 1 < m_text.size() && m_text[m_pos] == '.' &&
        ascii::isDigit(static_cast<unsigned char>(m_text[m_pos + 1]))) {
        ++m_pos;
        m_fraction = fraction();
        m_hasFraction = true;
    }
    // %Q counts ticks from 1601: 116444736000000000 ticks is 11644473600 seconds, minus the
    // constant gives 0, the Unix epoch. Integer division drops sub-second ticks.
    if (letter == 'Q')
        seconds = seconds / TICKS_PER_SECOND - SECONDS_1601_TO_EPOCH;
    const std::time_t t = numeric_cast<std::time_t>(seconds);
    std::tm tm;
    // gmtime_r reads the count as UTC; its failure reaches the caller through run() as a
    // DateTimeError for this letter.
    if (!gmtime_r(&t, &tm))
        throw debug::Exception("Call to gmtime() failed", __FILE__, __LINE__);
    m_year.assign(numeric_cast<int32_t>(static_cast<int64_t>(tm.tm_year) + 1900));
    m_month.assign(tm.tm_mon + 1);
    m_day.assign(tm.tm_mday);
    m_hour.assign(tm.tm_hour);
    m_minute.assign(tm.tm_min);
    m_second.assign(tm.tm_sec);
    // The fields are those of UTC.
    m_hasZone = true;
    m_zone = "UTC";
    m_offset = 0;
}

void Parser::directive(char letter)
{
    // Each case either stores a Field or only checks the text: weekday names and numbers (%a, %A,
    // %w, %U, %W) are read and discarded and play no part in combine().
    switch (letter) {
    case '%':
        if (atEnd())
            fail("Literal expected, EOF seen");
        ++m_pos;
        break;
    case 'a':
        name(DateTime::WEEKDAY_ABBREVIATIONS, 7);
        break;
    case 'A':
        name(DateTime::WEEKDAY_NAMES, 7);
        break;
    case 'b':
        // Table indices start at 0, months at 1.
        m_month.assign(name(DateTime::MONTH_ABBREVIATIONS, 12) + 1);
        break;
    case 'B':
        m_month.assign(name(DateTime::MONTH_NAMES, 12) + 1);
        break;
    // Abbreviated weekday, abbreviated month, day, time and four-digit year, with each gap one or
    // more blanks.
    case 'c':
        name(DateTime::WEEKDAY_ABBREVIATIONS, 7);
        blanks();
        m_month.assign(name(DateTime::MONTH_ABBREVIATIONS, 12) + 1);
        blanks();
        m_day.assign(number(2, 1, 31));
        blanks();
        m_hour.assign(number(2, 0, 23));
        literal(':');
        m_minute.assign(number(2, 0, 59));
        literal(':');
        m_second.assign(number(2, 0, 59));
        blanks();
        m_year.assign(number(4, 0, 9999));
        break;
    case 'C':
        m_century.assign(number(2, 0, 99));
        break;
    case 'd':
        m_day.assign(number(2, 1, 31));
        break;
    case 'f':
        m_fraction = fraction();
        m_hasFraction = true;
        break;
    case 'H':
        m_hour.assign(number(2, 0, 23));
        break;
    case 'I':
        m_hour12.assign(number(2, 1, 12));
        break;
    // Day of the year 1 to 366; combine() turns it into month and day of the year it resolves.
    case 'j':
        m_yearday.assign(number(3, 1, 366));
        break;
    case 'm':
        m_month.assign(number(2, 1, 12));
        break;
    case 'M':
        m_minute.assign(number(2, 0, 59));
        break;
    case 'p':
        ampm();
        break;
    case 'q':
    case 'Q':
    case 's':
        epoch(letter);
        break;
    case 'S':
        // Allows 60, one more than %X and %c accept.
        m_second.assign(number(2, 0, 60));
        break;
    case 'U':
    case 'W':
        number(2, 0, 53);
        break;
    case 'w':
        number(1, 0, 6);
        break;
    // %x gives only a two-digit year, so without %C in the same pattern combine() fails with
    // "Incomplete year format".
    case 'x':
        m_month.assign(number(2, 1, 12));
        literal('/');
        m_day.assign(number(2, 1, 31));
        literal('/');
        m_shortYear.assign(number(2, 0, 99));
        break;
    case 'X':
        m_hour.assign(number(2, 0, 23));
        literal(':');
        m_minute.assign(number(2, 0, 59));
        literal(':');
        m_second.assign(number(2, 0, 59));
        break;
    case 'y':
        m_shortYear.assign(number(2, 0, 99));
        break;
    case 'Y':
        // One to four digits, so "99" is year 99, not 1999.
        m_year.assign(digits(1, 4));
        break;
    case 'z':
    case 'Z':
        zone();
        break;
    default:
        fail("Unsupported format");
    }
}

// Tries a sign first, then a named zone, then a one-letter military zone, whose failure ends the
// parse.
void Parser::zone()
{
    if (atEnd())
        fail("Timezone expected, EOF seen");
    if (m_text[m_pos] == '+' || m_text[m_pos] == '-') {
        numericOffset(&m_offset, &m_zone);
    } else if (!namedZone()) {
        militaryZone();
    }
    m_hasZone = true;
}

// [+-]HH[[:]MM]
void Parser::numericOffset(int32_t* offset, std::string* zoneName)
{
    if (atEnd())
        fail("Timezone offset expected, EOF seen");
    const char sign = m_text[m_pos];
    if (sign != '+' && sign != '-')
        fail("Timezone offset missing sign");
    ++m_pos;
    // Hours are always two digits from 0 to 12; minutes follow with or without a colon, and a
    // colon at the end of the text leaves them 0. "+0530" and "+05:30" both give 19800 seconds.
    const int64_t hours = number(2, 0, 12);
    int64_t minutes = 0;
    if (!atEnd() && m_text[m_pos] == ':') {
        ++m_pos;
        if (!atEnd()) {
            if (!ascii::isDigit(current()))
                fail("Invalid timezone offset");
            minutes = number(2, 0, 59);
        }
    } else if (!atEnd() && ascii::isDigit(current())) {
        minutes = number(2, 0, 59);
    }
    // The zone name is rebuilt from the numbers: "UTC", the sign, then hours*100 + minutes, which
    // is 530 for "+05:30".
    const int32_t magnitude = static_cast<int32_t>(hours * 3600 + minutes * 60);
    *offset = sign == '-' ? -magnitude : magnitude;
    *zoneName = "UTC" + std::string(1, sign) + itostr<int64_t>(hours * 100 + minutes, 10, 4);
}

// Tries lengths 5, 4, 3 and 2 in turn so a longer name wins over its prefix: "UTC" is matched
// before "UT" is tried. The text is upper-cased for the comparison, so "cest" is found. Returns
// false with m_pos unmoved when nothing matches.
bool Parser::namedZone()
{
    const ZoneTable tables[] = {table(ZONES_5), table(ZONES_4), table(ZONES_3), table(ZONES_2)};
    const std::size_t lengths[] = {5, 4, 3, 2};
    for (std::size_t t = 0; t < 4; ++t) {
        const std::size_t length = lengths[t];
        if (m_text.size() - m_pos < length)
            continue;
        const std::string candidate = m_text.substr(m_pos, length);
        for (std::size_t i = 0; i < tables[t].count; ++i) {
            const ZoneName& entry = tables[t].entries[i];
            bool equal = true;
            for (std::size_t k = 0; equal && k < length; ++k)
                equal = ascii::toUpper(candidate[k]) == entry.name[k];
            if (!equal)
                continue;
            m_pos += length;
            const std::string zoneName = entry.name;
            // GMT is stored as UTC, and only these two may carry a trailing offset: "GMT+02"
            // yields the name from numericOffset and 7200 seconds, while "EST+01" fails.
            const bool utc = zoneName == "UTC" || zoneName == "GMT";
            m_zone = utc ? "UTC" : zoneName;
            m_offset = offsetSeconds(entry.hhmm);
            if (!atEnd() && (m_text[m_pos] == '+' || m_text[m_pos] == '-')) {
                if (!utc)
                    fail("Explicit offset valid for UTC only");
                numericOffset(&m_offset, &m_zone);
            }
            return true;
        }
    }
    return false;
}

void Parser::militaryZone()
{
    if (atEnd())
        fail("Military timezone expected, EOF seen");
    const char letter = ascii::toUpper(m_text[m_pos]);
    int32_t hours;
    if (letter >= 'A' && letter <= 'I')
        hours = letter - 'A' + 1;
    else if (letter >= 'K' && letter <= 'M')
        hours = letter - 'K' + 10;
    else if (letter >= 'N' && letter <= 'Y')
        hours = -(letter - 'N' + 1);
    else if (letter == 'Z')
        hours = 0;
    else
        fail("Not a military timezone");
    ++m_pos;
    m_zone = std::string(1, letter);
    m_offset = hours * 3600;
}

// Resolves year, then month and day, hour, minute, seconds and zone, so a day of year is counted
// within the year already chosen; any field the pattern left unset takes the defaults' value.
DateTime Parser::combine(const DateTime& defaults) const
{
    int64_t year = defaults.year;
    // %C and %y must come together and exclude %Y: C=19 with y=99 gives 1999.
    if (m_century.set || m_shortYear.set) {
        if (m_year.set)
            fail("Inconsistent year format");
        if (!m_century.set || !m_shortYear.set)
            fail("Incomplete year format");
        year = m_century.value * 100 + m_shortYear.value;
    } else if (m_year.set) {
        year = m_year.value;
    }

    int64_t month = m_month.set ? m_month.value : defaults.month;
    int64_t day = m_day.set ? m_day.value : defaults.day;
    // Subtracts whole months while the remainder exceeds the month's length: %j 60 in 2024 leaves
    // 29 after January, which fits February, so February 29; in 2023 it becomes March 1. A day
    // past the year's end fails.
    if (m_yearday.set) {
        if (m_month.set || m_day.set)
            fail("Inconsistent day format");
        const int32_t y = static_cast<int32_t>(year);
        int64_t remaining = m_yearday.value;
        month = 1;
        while (month <= 12 && remaining > DateTime::daysInMonth(y, static_cast<int32_t>(month))) {
            remaining -= DateTime::daysInMonth(y, static_cast<int32_t>(month));
            ++month;
        }
        if (month > 12)
            fail("Day-of-year out of range");
        day = remaining;
    }

    // -1 marks that no hour has been read yet.
    int64_t hour = m_hour.set ? m_hour.value : -1;
    if (m_ampm.set || m_hour12.set) {
        if (m_hour.set)
            fail("Inconsistent hour format");
        // An AM/PM indicator alone names no hour.
        if (m_hour12.set)
            hour = (m_ampm.set ? m_ampm.value : 0) + m_hour12.value % 12;
    }
    if (hour < 0)
        hour = defaults.hour;
    const int64_t minute = m_minute.set ? m_minute.value : defaults.minute;

    // A fraction alone replaces the default seconds outright: defaults of 30.5 with %f reading
    // "25" yield 0.25, not 30.25.
    double seconds = defaults.second;
    if (m_second.set)
        seconds = static_cast<double>(m_second.value) + (m_hasFraction ? m_fraction : 0.0);
    else if (m_hasFraction)
        seconds = m_fraction;

    // Name and offset go to the fixed-offset constructor, which reads the fields at that offset
    // and normalises them.
    const std::string& zone = m_hasZone ? m_zone : defaults.zone;
    const int32_t offset = m_hasZone ? m_offset : defaults.offset;
    return DateTime(static_cast<int32_t>(year), static_cast<int32_t>(month),
                    static_cast<int32_t>(day), static_cast<int32_t>(hour),
                    static_cast<int32_t>(minute), seconds, zone, offset);
}

} // namespace

// One parser per call; run() must finish before combine() reads its fields.
DateTime DateTime::parse(const std::string& text, const std::string& pattern,
                         const DateTime& defaults)
{
    Parser parser(text);
    parser.run(pattern);
    return parser.combine(defaults);
}

} // namespace base
} // namespace tamrix
