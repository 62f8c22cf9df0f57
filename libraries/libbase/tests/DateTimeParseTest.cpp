/*
 * Tests DateTime::parse, which reads text against a pattern of strftime-like directives and takes
 * every field the text leaves out from a defaults value. Results are compared through
 * format(FULL), and failures through the DateTimeError message, which wraps the reason in "Invalid
 * datetime: '...'" and, for most directive failures, names the letter around a second wrapped
 * reason.
 */
#include "libbase/DateTime.h"

#include "libbase/DateTimeError.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using base::DateTime;

namespace {

// Each field differs from what the cases parse, so a field taken from the defaults shows up in the
// formatted result; the zone is EST at -18000 seconds.
const DateTime DEFAULTS(2000, 1, 2, 3, 4, 5.0, "EST", -18000);

DateTime parse(const std::string& text, const std::string& pattern)
{
    return DateTime::parse(text, pattern, DEFAULTS);
}

// The message of the DateTimeError that parsing raises, or "" without one.
std::string failure(const std::string& text, const std::string& pattern)
{
    try {
        parse(text, pattern);
    } catch (const base::DateTimeError& e) {
        return e.message();
    }
    return "";
}

std::string wrapped(const std::string& reason)
{
    return "Invalid datetime: '" + reason + "'";
}

std::string inDirective(char letter, const std::string& reason)
{
    // inDirective('d', "Not enough digits") gives "Invalid datetime: 'Format 'd': Invalid
    // datetime: 'Not enough digits''".
    return wrapped("Format '" + std::string(1, letter) + "': " + wrapped(reason));
}

const char* const FULL = "%Y-%m-%d %H:%M:%S %Z";

} // namespace

TEST(DateTimeParseTest, FieldsFromTextAndDefaults)
{
    // Only day, month and year come from the text; hour, minute, second and zone keep the default
    // values.
    DateTime dt = parse("15 Mar 2012", "%d %b %Y");
    EXPECT_EQ(dt.year, 2012);
    EXPECT_EQ(dt.month, 3);
    EXPECT_EQ(dt.day, 15);
    EXPECT_EQ(dt.hour, 3);
    EXPECT_EQ(dt.minute, 4);
    EXPECT_FLOAT_EQ(dt.second, 5.0f);
    EXPECT_EQ(dt.zone, "EST");
    EXPECT_EQ(dt.offset, -18000);

    struct Case {
        const char* text;
        const char* pattern;
        const char* expected;
    };
    // Day 60 of 2012 is 29 February because 2012 is a leap year; 12 AM is hour 0 and 12 PM hour
    // 12; second 60 rolls over into 2000-01-03 00:00:00; and "7" for %Y is year 7 with no century
    // added. In the %U %w %W row the week fields agree with day 187, which is 5 July.
    const Case cases[] = {
        // Blanks inside %c are runs; text after the pattern is ignored.
        {"Thu  Jul 05 09:03:07 2012 tail", "%c", "2012-07-05 09:03:07 EST"},
        // A pattern blank takes any one character.
        {"20 07/05/12x13:14:15 +0200", "%C %x %X %z", "2012-07-05 13:14:15 UTC+0200"},
        {"thursday, july 05 % 2012", "%A, %B %d %% %Y", "2012-07-05 03:04:05 EST"},
        {"187 2012 27 4 26", "%j %Y %U %w %W", "2012-07-05 03:04:05 EST"},
        {"060 2012", "%j %Y", "2012-02-29 03:04:05 EST"},
        {"12:30 AM", "%I:%M %p", "2000-01-02 00:30:05 EST"},
        {"12:30 pm", "%I:%M %p", "2000-01-02 12:30:05 EST"},
        {"01:05 Pm", "%I:%M %p", "2000-01-02 13:05:05 EST"},
        // The indicator alone names no hour.
        {"PM", "%p", "2000-01-02 03:04:05 EST"},
        {"7", "%Y", "7-01-02 03:04:05 EST"},
        {"23:59:60", "%H:%M:%S", "2000-01-03 00:00:00 EST"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.text, c.pattern).format(FULL), c.expected)
            << c.text << " / " << c.pattern;

    // %f reads its digits as a fraction of a second: after %S.%f "07.25" gives 7.25, and alone "5"
    // gives 0.5 rather than the default second plus a half.
    dt = parse("07.25", "%S.%f");
    EXPECT_FLOAT_EQ(dt.second, 7.25f);
    dt = parse("5", "%f");
    EXPECT_FLOAT_EQ(dt.second, 0.5f);
}

TEST(DateTimeParseTest, EpochDirectivesAreUtc)
{
    // 1000000000 is 2001-09-09 01:46:40 UTC.
    EXPECT_EQ(parse("1000000000", "%s").format(FULL), "2001-09-09 01:46:40 UTC");
    // %s takes whole seconds and %q allows a fraction; both yield UTC with offset 0 instead of the
    // default zone.
    DateTime dt = parse("1000000000.25", "%q");
    EXPECT_EQ(dt.format(FULL), "2001-09-09 01:46:40 UTC");
    EXPECT_FLOAT_EQ(dt.second, 40.25f);
    EXPECT_EQ(dt.offset, 0);
    // (1000000000 + 11644473600) * 10^7 ticks since 1601.
    EXPECT_EQ(parse("126444736000000000", "%Q").format(FULL), "2001-09-09 01:46:40 UTC");
    EXPECT_EQ(parse("126444736009999999.5", "%Q").format("%S.%1f"), "40.5");
    // A dot without digits is not part of the number.
    EXPECT_EQ(parse("1000000000.", "%q.").format(FULL), "2001-09-09 01:46:40 UTC");

    // This reason appears with the directive letter but without the inner wrapping that
    // inDirective adds.
    EXPECT_EQ(failure("9999999999999999999", "%s"), wrapped("Format 's': numeric overflow"));
    EXPECT_EQ(failure("1000000000", "%s %Y"), wrapped("Literal expected, EOF seen"));
    EXPECT_EQ(failure("1000000000 2012", "%s %Y"), "");
    // %Y may follow an epoch even with a different year, while %y after it is refused as
    // inconsistent.
    EXPECT_EQ(failure("1000000000 12", "%s %y"), wrapped("Inconsistent year format"));
}

TEST(DateTimeParseTest, Zones)
{
    struct Case {
        const char* text;
        int offset;
        const char* zone;
    };
    // GMT or UTC with an offset, and a bare signed offset, become a "UTC+hhmm" zone whose minutes
    // may follow a colon or be left out: "+05" is 5 * 3600 = 18000. A single letter is a military
    // zone, A to M east without J (A is +3600, M is +43200), N to Y west, and Z zero, shown in
    // upper case.
    const Case cases[] = {
        {"CEST", 7200, "CEST"},
        {"GMT+01:30", 5400, "UTC+0130"},
        {"gmt", 0, "UTC"},
        {"UTC-0530", -19800, "UTC-0530"},
        {"+05", 18000, "UTC+0500"},
        {"-05:", -18000, "UTC-0500"},
        {"+1200", 43200, "UTC+1200"},
        {"Z", 0, "Z"},
        {"a", 3600, "A"},
        {"I", 32400, "I"},
        {"K", 36000, "K"},
        {"m", 43200, "M"},
        {"N", -3600, "N"},
        {"Y", -43200, "Y"},
        {"EST", -18000, "EST"},
        // The first of repeated names wins.
        {"AST", -14400, "AST"},
        {"ist", 19800, "IST"},
        {"NT", -9000, "NT"},
        {"UT", 0, "UT"},
        {"CHAST", 45900, "CHAST"},
        {"VET", -12600, "VET"},
        // Longest name first; a single letter falls back to military.
        {"CESTX", 7200, "CEST"},
        {"Bx", 7200, "B"},
    };
    // Cases are parsed with %z and failures with %Z, so both letters read zones.
    for (const Case& c : cases) {
        const DateTime dt = parse(c.text, "%z");
        EXPECT_EQ(dt.offset, c.offset) << c.text;
        EXPECT_EQ(dt.zone, c.zone) << c.text;
    }
    // The zone changes the instant, not the fields.
    EXPECT_EQ(parse("2012-07-05 10:00 CEST", "%Y-%m-%d %H:%M %Z").format(FULL),
              "2012-07-05 10:00:05 CEST");

    struct Failure {
        const char* text;
        const char* reason;
    };
    // An explicit offset is accepted only after GMT or UTC, not after another name, even UT; hours
    // above 12 or minutes above 59 are out of range, and a single hour digit is not enough.
    const Failure failures[] = {
        {"EST+0100", "Explicit offset valid for UTC only"},
        {"UT+0100", "Explicit offset valid for UTC only"},
        {"J", "Not a military timezone"},
        {"1", "Not a military timezone"},
        {"+1", "Not enough digits"},
        {"+0", "Not enough digits"},
        {"", "Timezone expected, EOF seen"},
        {"+13", "Digit out-of-range"},
        {"+0160", "Digit out-of-range"},
        {"+01:x", "Invalid timezone offset"},
        {"+01:3", "Not enough digits"},
    };
    for (const Failure& f : failures)
        EXPECT_EQ(failure(f.text, "%Z"), inDirective('Z', f.reason)) << f.text;
}

TEST(DateTimeParseTest, Failures)
{
    struct Case {
        const char* text;
        const char* pattern;
        std::string message;
    };
    // A two-digit year or a century alone is incomplete, and either combined with %Y is
    // inconsistent; day 366 does not exist in 2011; a day of year with a month, or hour 13 with PM
    // or %I, conflicts. Numeric fields need two digits and are range-checked (month 00, hour 13
    // for %I, second 61), a pattern blank still needs a character, and errors inside %c are
    // reported under the letter c.
    const Case cases[] = {
        {"15 Mar 2012", "%d %B %Y", inDirective('B', "Name expected, like 'January'")},
        {"Mo", "%a", inDirective('a', "Name expected, like 'Sun'")},
        {"12", "%y", wrapped("Incomplete year format")},
        {"20", "%C", wrapped("Incomplete year format")},
        {"20 12 2012", "%C %y %Y", wrapped("Inconsistent year format")},
        {"366 2011", "%j %Y", wrapped("Day-of-year out of range")},
        {"100 03", "%j %m", wrapped("Inconsistent day format")},
        {"13 PM", "%H %p", wrapped("Inconsistent hour format")},
        {"13 01", "%H %I", wrapped("Inconsistent hour format")},
        {"2012-03", "%Y/%m", wrapped("Invalid character: Expected '/', seen '-'")},
        {"2012", "%Y-%m", wrapped("Literal expected, EOF seen")},
        {"2012", "%Y ", wrapped("Literal expected, EOF seen")},
        {"2012", "%Y%", wrapped("Unterminated format specifier")},
        {"2012", "%e", inDirective('e', "Unsupported format")},
        {"2012", "%Y%%", inDirective('%', "Literal expected, EOF seen")},
        {"5", "%d", inDirective('d', "Not enough digits")},
        {"32", "%d", inDirective('d', "Digit out-of-range")},
        {"00", "%m", inDirective('m', "Digit out-of-range")},
        {"13", "%I", inDirective('I', "Digit out-of-range")},
        {"61", "%S", inDirective('S', "Digit out-of-range")},
        {"367", "%j", inDirective('j', "Digit out-of-range")},
        {"7", "%w", inDirective('w', "Digit out-of-range")},
        {"x", "%p", inDirective('p', "AM/PM expected")},
        {"", "%f", inDirective('f', "Not enough digits")},
        {"Thu Jul 05 09:03:07 12", "%c", inDirective('c', "Not enough digits")},
        {"Thu Jul 05 09-03:07 2012", "%c",
         inDirective('c', "Invalid character: Expected ':', seen '-'")},
        {"ThuJul 05 09:03:07 2012", "%c", inDirective('c', "Whitespace expected")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.text, c.pattern), c.message) << c.text << " / " << c.pattern;
}
