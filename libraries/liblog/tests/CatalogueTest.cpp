/*
 * Tests the log catalogue: level names and their parsing, level ranges, the conversion of
 * identifiers to entry names, and the entries the section and message macros define and containers
 * register.
 */
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "liblog/MessageInfo.h"
#include "liblog/Range.h"
#include "liblog/SectionInfo.h"
#include "liblog/Sections.h"

#include "libbase/BitFlags.h"
#include "libbase/NamedVariableContainer.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace tamrix;
using namespace tamrix::log;

namespace {

// Used in the message template below, which then reads "Connect from %(peer)".
const std::string VAR_PEER = "peer";

TAMRIX_LOG_SECTION(LOG_SECTION_SMTP_IN);
// Placed in the section defined just above; DefinedEntries checks that link by address.
TAMRIX_LOG_MESSAGE(WARNING_MISSING_PERMISSIONS, LOG_SECTION_SMTP_IN, levels::WARNING,
                   "Connect from %(" + VAR_PEER + ")");

using Bits = base::BitFlags<levels::Level, 32>;

// Builds the expected bit set from a list of levels, to compare with Range conversions.
Bits bits(std::initializer_list<levels::Level> levels)
{
    Bits result;
    for (levels::Level level : levels)
        result.set(level);
    return result;
}

} // namespace

TEST(CatalogueTest, LevelNames)
{
    const char* const names[] = {"DEBUG", "INFO",     "NOTICE", "WARNING",
                                 "ERROR", "CRITICAL", "ALERT",  "EMERGENCY"};
    // Levels are 0 to 7 in this order, and toString and toLevel must round-trip each one.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(toString(static_cast<levels::Level>(i)), names[i]);
        EXPECT_EQ(toLevel(names[i]), i);
    }
    // Parsing ignores case.
    EXPECT_EQ(toLevel("warning"), levels::WARNING);
    EXPECT_EQ(toLevel("Warning"), levels::WARNING);

    try {
        toLevel("warn");
        FAIL() << "no exception";
    } catch (const debug::InvalidArgumentException& e) {
        // The rejected name is reported upper-cased.
        EXPECT_EQ(e.message(), "invalid loglevel: WARN");
    }
    // -1 and 8 lie just outside 0..7 and are assertion failures, not invalid arguments.
    for (int bad : {-1, 8}) {
        try {
            toString(static_cast<levels::Level>(bad));
            FAIL() << "no exception";
        } catch (const debug::AssertionFailed& e) {
            EXPECT_EQ(e.message(), "invalid loglevel");
        }
    }
}

TEST(CatalogueTest, Ranges)
{
    EXPECT_EQ(Bits(Range::ALL), bits({levels::DEBUG, levels::INFO, levels::NOTICE, levels::WARNING,
                                      levels::ERROR, levels::CRITICAL, levels::ALERT,
                                      levels::EMERGENCY}));
    // EMPTY converts to no bits at all.
    EXPECT_TRUE(Bits(Range::EMPTY).empty());

    // A from above to gives no bits and contains nothing, like EMPTY.
    const Range reversed(levels::WARNING, levels::INFO);
    EXPECT_TRUE(Bits(reversed).empty());
    const Range notice(levels::NOTICE, levels::NOTICE);
    EXPECT_EQ(Bits(notice), bits({levels::NOTICE}));
    for (int i = 0; i < 8; ++i) {
        const auto level = static_cast<levels::Level>(i);
        EXPECT_FALSE(reversed.contains(level));
        EXPECT_FALSE(Range::EMPTY.contains(level));
        EXPECT_TRUE(Range::ALL.contains(level));
        EXPECT_EQ(notice.contains(level), level == levels::NOTICE);
    }

    // Lexicographic on (from, to).
    EXPECT_TRUE(Range(levels::INFO, levels::NOTICE) < Range(levels::INFO, levels::ERROR));
    EXPECT_FALSE(Range(levels::INFO, levels::ERROR) < Range(levels::INFO, levels::NOTICE));
    // from decides first: 0 < 1, so to does not matter here.
    EXPECT_TRUE(Range(levels::DEBUG, levels::EMERGENCY) < Range(levels::INFO, levels::DEBUG));
    EXPECT_FALSE(Range::ALL < Range::ALL);
    // Three distinct ranges give three keys, so EMPTY and the one-level range do not collide with
    // ALL.
    std::map<Range, int> keyed{
        {Range::ALL, 1}, {Range::EMPTY, 2}, {Range(levels::DEBUG, levels::DEBUG), 3}};
    EXPECT_EQ(keyed.size(), 3u);
}

TEST(CatalogueTest, Names)
{
    const struct {
        const char* identifier;
        const char* name;
    } messages[] = {
        {"NOTICE_GENERAL_START", "general-start"},
        {"LOG_ABC", "abc"},
        {"WARNING_DELIVERY_ERROR", "warning-delivery-error"},
        {"INFO_MODULE_START", "module-start"},
        {"DEBUG_SPF_HELO_PASSED", "spf-helo-passed"},
        {"ERROR_X", "x"},
        {"CRITICAL_X", "x"},
        {"ALERT_X", "x"},
        {"EMERGENCY_X", "x"},
        {"UNPREFIXED_NAME", "unprefixed-name"},
        // Only the whole prefix counts.
        {"INFORMATION_X", "information-x"},
    };
    // The table pins the exact conversion: DEBUG_SPF_HELO_PASSED drops its first word to give
    // spf-helo-passed, while WARNING_DELIVERY_ERROR keeps all three words.
    for (const auto& m : messages)
        EXPECT_EQ(impl::toMessageName(m.identifier), m.name) << m.identifier;

    EXPECT_EQ(impl::toSectionName("LOG_SECTION_GENERAL"), "general");
    EXPECT_EQ(impl::toSectionName("LOG_SECTION_SMTP_IN"), "smtp-in");
    // A section identifier without the LOG_SECTION_ prefix is an assertion failure that names the
    // check.
    try {
        impl::toSectionName("SECTION_SMTP");
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(),
                  "Assertion 'base::startsWith(identifier, \"LOG_SECTION_\")' failed");
    }
}

TEST(CatalogueTest, DefinedEntries)
{
    // The macro gives the general section the ALL range as its default.
    EXPECT_EQ(sections::LOG_SECTION_GENERAL.info.name, "general");
    EXPECT_EQ(sections::LOG_SECTION_GENERAL.defaultValue, Range::ALL);
    EXPECT_TRUE(sections::LOG_SECTION_GENERAL.hasDefault);

    EXPECT_EQ(LOG_SECTION_SMTP_IN.info.name, "smtp-in");
    EXPECT_EQ(WARNING_MISSING_PERMISSIONS.info.name, "warning-missing-permissions");
    // The message refers to the section entry itself, not a copy.
    EXPECT_EQ(&WARNING_MISSING_PERMISSIONS.info.section, &LOG_SECTION_SMTP_IN);
    EXPECT_EQ(WARNING_MISSING_PERMISSIONS.info.level, levels::WARNING);
    // The default value is the message template itself.
    EXPECT_EQ(WARNING_MISSING_PERMISSIONS.defaultValue, "Connect from %(peer)");

    // Registered in catalogues and overridden by name.
    base::NamedVariableContainer<std::string, MessageInfo> messages;
    base::NamedVariableContainer<Range, SectionInfo> sectionRanges;
    messages.set(WARNING_MISSING_PERMISSIONS);
    sectionRanges.set(LOG_SECTION_SMTP_IN);
    // Setting by name replaces the registered text; a get by entry then returns the override.
    messages.set("warning-missing-permissions", "Refused %(peer)");
    sectionRanges.set("smtp-in", Range(levels::ERROR, levels::EMERGENCY));
    EXPECT_EQ(messages.get(WARNING_MISSING_PERMISSIONS), "Refused %(peer)");
    EXPECT_EQ(sectionRanges.get(LOG_SECTION_SMTP_IN), Range(levels::ERROR, levels::EMERGENCY));
    // The general section was never set here, so get falls back to its default range.
    EXPECT_EQ(sectionRanges.get(sections::LOG_SECTION_GENERAL), Range::ALL);
}
