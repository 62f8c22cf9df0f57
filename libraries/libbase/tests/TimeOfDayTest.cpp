/*
 * Tests times of day given as hours and minutes. fromString parses "H:M", validates the ranges and
 * reports bad text with the splitting and number-parsing messages. between tests a time against a
 * window that may wrap past midnight. A DateTime converts by keeping its hour and minute.
 */
#include "libbase/TimeOfDay.h"

#include "libbase/DateTime.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

using namespace tamrix;
using base::TimeOfDay;

TEST(TimeOfDayTest, BetweenWindows)
{
    // A window whose start is later than its end wraps over midnight. Both ends are inclusive. In
    // these cases the wholeDay flag changes the answer only when both ends are equal: then it
    // takes the whole day, and without it only that one minute.
    struct Case {
        const char* start;
        const char* end;
        const char* time;
        bool wholeDay;
        bool inside;
    } cases[] = {
        // Over midnight.
        {"22:00", "06:00", "23:30", true, true},
        {"22:00", "06:00", "05:59", true, true},
        {"22:00", "06:00", "06:00", true, true},
        {"22:00", "06:00", "22:00", true, true},
        {"22:00", "06:00", "00:00", true, true},
        {"22:00", "06:00", "06:01", true, false},
        {"22:00", "06:00", "21:59", true, false},
        {"22:00", "06:00", "12:00", false, false},
        // Within one day: both ends included, minutes count.
        {"08:30", "17:15", "08:30", false, true},
        {"08:30", "17:15", "17:15", false, true},
        {"08:30", "17:15", "08:29", false, false},
        {"08:30", "17:15", "17:16", false, false},
        {"08:30", "17:15", "12:00", false, true},
        // Equal ends: the whole day, or the one minute.
        {"12:00", "12:00", "03:17", true, true},
        {"12:00", "12:00", "12:00", true, true},
        {"12:00", "12:00", "12:00", false, true},
        {"12:00", "12:00", "12:01", false, false},
        {"12:00", "12:00", "11:59", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, base::between(TimeOfDay::fromString(c.start), TimeOfDay::fromString(c.end),
                                          TimeOfDay::fromString(c.time), c.wholeDay))
            << c.start << "-" << c.end << " " << c.time << " " << c.wholeDay;
}

TEST(TimeOfDayTest, TextForms)
{
    // Single digits are accepted, and toString pads each field to two.
    const TimeOfDay t = TimeOfDay::fromString("7:5");
    EXPECT_EQ(7u, t.hour());
    EXPECT_EQ(5u, t.minute());
    EXPECT_EQ("07:05", t.toString());
    EXPECT_EQ("23:59", TimeOfDay(23, 59).toString());
    EXPECT_EQ("00:00", TimeOfDay::fromString("00:00").toString());
}

TEST(TimeOfDayTest, RangeAndSyntaxErrors)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"24:00", "Hours must be between 0 and 23"},
        {"24:60", "Hours must be between 0 and 23"}, // the hour is tested first
        {"23:60", "Minutes must be between 0 and 59"},
        {"12", "no delimiter in subject string"},
        {"12:x", "not a number"},
        {"-1:00", "numeric underflow"},
        {"", "no delimiter in subject string"},
    };
    // debug::Exception is caught, so that messages from the splitting and number-parsing helpers
    // are checked too.
    for (const Case& c : cases) {
        try {
            TimeOfDay::fromString(c.text);
            ADD_FAILURE() << c.text;
        } catch (const debug::Exception& e) {
            EXPECT_EQ(c.message, e.message()) << c.text;
        }
    }
    // The constructor checks the ranges as well.
    EXPECT_THROW(TimeOfDay(0, 60), debug::InvalidArgumentException);
}

TEST(TimeOfDayTest, FromDateTimeTakesHourAndMinute)
{
    // Seconds and the time zone do not enter the time of day.
    const base::DateTime dt(2024, 3, 9, 21, 47, 12.5, "UTC", 0);
    const TimeOfDay t(dt);
    EXPECT_EQ(21u, t.hour());
    EXPECT_EQ(47u, t.minute());
}
