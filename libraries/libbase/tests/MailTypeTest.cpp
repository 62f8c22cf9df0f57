/*
 * Checks base::MailType against a table of every named major and minor pair. It covers printing in
 * both styles, parsing names and their aliases back in any case, and the errors for unknown words
 * and out-of-range values. It also covers two orders: MailType's own operator< compares the
 * numbers, while SORT_ORDER ranks types by a table of its own. show() prints the raw numbers so
 * that a mismatch is readable, and parseError and printError turn the expected exceptions into
 * their messages.
 */
#include "libbase/MailType.h"

#include "libbase/SortOrder.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::base::mailtypes;
using base::MailType;
using base::SORT_ORDER;

namespace {

// One row: a type and its two printed names, capitalized and lowercase.
struct Named {
    MajorType major;
    MinorType minor;
    const char* capitalized;
    const char* lowercase;
};

// Every pair that has a name. Some lowercase names differ from the capitalized ones by more than
// case, such as bulk.porn and suspect.mail-count.
const Named NAMES[] = {
    {MAJOR_UNKNOWN, MINOR_NORMAL, "Unknown", "unknown"},
    {MAJOR_CLEAN, MINOR_NORMAL, "Clean", "clean"},
    {MAJOR_SUSPECT, MINOR_NORMAL, "Suspect", "suspect"},
    {MAJOR_SPAM, MINOR_NORMAL, "Spam", "spam"},
    {MAJOR_BULK, MINOR_NORMAL, "Bulk", "bulk"},
    {MAJOR_DANGEROUS, MINOR_NORMAL, "Dangerous", "dangerous"},
    {MAJOR_CLEAN, MINOR_EMPTY, "Clean.Empty", "clean.empty"},
    {MAJOR_CLEAN, MINOR_ALMOST_EMPTY, "Clean.AlmostEmpty", "clean.almost-empty"},
    {MAJOR_CLEAN, MINOR_EMPTY_BODY, "Clean.EmptyBody", "clean.empty-body"},
    {MAJOR_CLEAN, MINOR_BOUNCE, "Clean.Bounce", "clean.bounce"},
    {MAJOR_BULK, MINOR_ADVERTISEMENT, "Bulk.Advertisement", "bulk.advertising"},
    {MAJOR_BULK, MINOR_PORNOGRAPHY, "Bulk.Pornography", "bulk.porn"},
    {MAJOR_DANGEROUS, MINOR_VIRUS, "Dangerous.Virus", "dangerous.virus"},
    {MAJOR_DANGEROUS, MINOR_ATTACHMENT, "Dangerous.Attachment", "dangerous.attachment"},
    {MAJOR_DANGEROUS, MINOR_CODE, "Dangerous.Code", "dangerous.code"},
    {MAJOR_DANGEROUS, MINOR_IFRAME, "Dangerous.IFrame", "dangerous.iframe"},
    {MAJOR_DANGEROUS, MINOR_VIRUS_OUTBREAK, "Dangerous.VirusOutbreak", "dangerous.virus-outbreak"},
    {MAJOR_SUSPECT, MINOR_URL, "Suspect.URL", "suspect.url"},
    {MAJOR_SUSPECT, MINOR_URL_COUNT, "Suspect.URLCount", "suspect.url-count"},
    {MAJOR_SUSPECT, MINOR_EMAIL_COUNT, "Suspect.EmailCount", "suspect.mail-count"},
    {MAJOR_SUSPECT, MINOR_SENDER, "Suspect.Sender", "suspect.sender"},
    {MAJOR_SUSPECT, MINOR_USER1, "Suspect.User1", "suspect.user1"},
    {MAJOR_SUSPECT, MINOR_USER2, "Suspect.User2", "suspect.user2"},
    {MAJOR_SUSPECT, MINOR_USER3, "Suspect.User3", "suspect.user3"},
    {MAJOR_SUSPECT, MINOR_USER4, "Suspect.User4", "suspect.user4"},
    {MAJOR_SUSPECT, MINOR_USER5, "Suspect.User5", "suspect.user5"},
    {MAJOR_SUSPECT, MINOR_USER6, "Suspect.User6", "suspect.user6"},
    {MAJOR_SUSPECT, MINOR_USER7, "Suspect.User7", "suspect.user7"},
    {MAJOR_SUSPECT, MINOR_USER8, "Suspect.User8", "suspect.user8"},
    {MAJOR_SUSPECT, MINOR_USER9, "Suspect.User9", "suspect.user9"},
};

// Prints the numeric major and minor as "major.minor", so that types compare as text and failures
// show the raw values.
std::string show(const MailType& t)
{
    return std::to_string(t.major) + "." + std::to_string(t.minor);
}

// Returns the message that fromString throws for text, or "parsed as" with the numbers it got when
// it does not throw.
std::string parseError(const std::string& text)
{
    try {
        const MailType t = MailType::fromString(text);
        return "parsed as " + show(t);
    } catch (const debug::InvalidArgumentException& e) {
        return e.message();
    }
}

// Returns the AssertionFailed message from printing t in lowercase, or "printed" and the name if
// printing works.
std::string printError(MailType t)
{
    try {
        return "printed " + t.toString(base::STYLE_LOWERCASE);
    } catch (const debug::AssertionFailed& e) {
        return e.message();
    }
}

} // namespace

TEST(MailTypeTest, NamesInBothStylesParseBack)
{
    for (const Named& n : NAMES) {
        const MailType t(n.major, n.minor);
        EXPECT_EQ(n.capitalized, t.toString(base::STYLE_CAPITALIZED));
        EXPECT_EQ(n.lowercase, t.toString(base::STYLE_LOWERCASE));
        // 7 is no style, and an unknown style falls back to the lowercase name.
        EXPECT_EQ(n.lowercase, t.toString(static_cast<base::MailTypeStyle>(7)));
        // Both printed forms must parse back to the same numbers as the row.
        EXPECT_EQ(show(t), show(MailType::fromString(n.capitalized))) << n.capitalized;
        EXPECT_EQ(show(t), show(MailType::fromString(n.lowercase))) << n.lowercase;
    }
}

TEST(MailTypeTest, MinorNameHidesTheMajor)
{
    // When the minor has a name, the printed major comes from the minor: a spam type with a virus
    // minor prints as dangerous.virus.
    EXPECT_EQ("dangerous.virus", MailType(MAJOR_SPAM, MINOR_VIRUS).toString(base::STYLE_LOWERCASE));
}

TEST(MailTypeTest, PrintingOutsideTheEnumerationsFails)
{
    // Values past the enumerations trip an assertion whose message names the bad number.
    EXPECT_EQ("unknown major type: 6", printError(MailType(static_cast<MajorType>(6), MINOR_NORMAL)));
    EXPECT_EQ("unknown minor type: 25", printError(MailType(MAJOR_SPAM, static_cast<MinorType>(25))));
}

TEST(MailTypeTest, ParsesAliasesInAnyCase)
{
    struct Case {
        const char* text;
        MajorType major;
        MinorType minor;
    } cases[] = {
        {"SPAM", MAJOR_SPAM, MINOR_NORMAL},
        {"clean.normal", MAJOR_CLEAN, MINOR_NORMAL},
        {"Clean.AlmostEmpty", MAJOR_CLEAN, MINOR_ALMOST_EMPTY},
        {"clean.almost-empty", MAJOR_CLEAN, MINOR_ALMOST_EMPTY},
        {"clean.emptybody", MAJOR_CLEAN, MINOR_EMPTY_BODY},
        {"bulk.advertisement", MAJOR_BULK, MINOR_ADVERTISEMENT},
        {"bulk.advert", MAJOR_BULK, MINOR_ADVERTISEMENT},
        {"BULK.ADV", MAJOR_BULK, MINOR_ADVERTISEMENT},
        {"bulk.pornography", MAJOR_BULK, MINOR_PORNOGRAPHY},
        {"bulk.porno", MAJOR_BULK, MINOR_PORNOGRAPHY},
        {"dangerous.att", MAJOR_DANGEROUS, MINOR_ATTACHMENT},
        {"dangerous.virusoutbreak", MAJOR_DANGEROUS, MINOR_VIRUS_OUTBREAK},
        {"dangerous.outbreak", MAJOR_DANGEROUS, MINOR_VIRUS_OUTBREAK},
        {"suspect.urlcount", MAJOR_SUSPECT, MINOR_URL_COUNT},
        {"suspect.email-count", MAJOR_SUSPECT, MINOR_EMAIL_COUNT},
        {"suspect.emailcount", MAJOR_SUSPECT, MINOR_EMAIL_COUNT},
        {"suspect.mailcount", MAJOR_SUSPECT, MINOR_EMAIL_COUNT},
        // A minor word is taken under any major word.
        {"spam.virus", MAJOR_SPAM, MINOR_VIRUS},
    };
    // Each alias and case variant must give the same numbers as the constructed type.
    for (const Case& c : cases)
        EXPECT_EQ(show(MailType(c.major, c.minor)), show(MailType::fromString(c.text))) << c.text;
}

TEST(MailTypeTest, RefusesUnknownWordsQuotingTheText)
{
    // Empty parts, extra parts, trailing blanks, unknown words and user numbers outside 1 to 9 are
    // all refused, and the message quotes the text exactly.
    for (const char* text : {"spam.", ".spam", "Dangerous.Virus.X", "spam ", "", "Junk",
                             "clean.user0", "suspect.user10", "clean.Empty-Body "}) {
        EXPECT_EQ(std::string("unknown mail type: \"") + text + "\"", parseError(text));
    }
}

TEST(MailTypeTest, MapOrderIsNumeric)
{
    // operator< compares the numbers, not the ranks that SORT_ORDER uses.
    EXPECT_TRUE(MailType(MAJOR_CLEAN, MINOR_BOUNCE) < MailType(MAJOR_SUSPECT, MINOR_NORMAL));
    EXPECT_TRUE(MailType(MAJOR_SPAM, MINOR_NORMAL) < MailType(MAJOR_SPAM, MINOR_VIRUS));
    // std::map needs a strict order, so a type is never less than itself.
    EXPECT_FALSE(MailType(MAJOR_SPAM, MINOR_VIRUS) < MailType(MAJOR_SPAM, MINOR_VIRUS));
    EXPECT_FALSE(MailType(MAJOR_BULK, MINOR_NORMAL) < MailType(MAJOR_SPAM, MINOR_VIRUS));
}

TEST(MailTypeTest, SortOrderRanksResults)
{
    // Each type orders before the next.
    const MailType ranked[] = {
        MailType(MAJOR_UNKNOWN, MINOR_NORMAL),
        MailType(MAJOR_SUSPECT, MINOR_URL_COUNT),
        MailType(MAJOR_SUSPECT, MINOR_SENDER),
        MailType(MAJOR_SUSPECT, MINOR_URL),
        MailType(MAJOR_CLEAN, MINOR_BOUNCE),
        MailType(MAJOR_CLEAN, MINOR_ALMOST_EMPTY),
        MailType(MAJOR_CLEAN, MINOR_EMPTY_BODY),
        MailType(MAJOR_CLEAN, MINOR_EMPTY),
        MailType(MAJOR_BULK, MINOR_ADVERTISEMENT),
        MailType(MAJOR_BULK, MINOR_PORNOGRAPHY),
        MailType(MAJOR_DANGEROUS, MINOR_ATTACHMENT),
        MailType(MAJOR_DANGEROUS, MINOR_IFRAME),
        MailType(MAJOR_DANGEROUS, MINOR_VIRUS_OUTBREAK),
        MailType(MAJOR_DANGEROUS, MINOR_VIRUS),
        MailType(MAJOR_SPAM, MINOR_NORMAL),
    };
    // The double loop compares every pair, so it checks both directions and that no type is less
    // than itself.
    const std::size_t count = sizeof(ranked) / sizeof(ranked[0]);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < count; ++j) {
            // SORT_ORDER.less must hold exactly when the first type sits earlier in ranked.
            EXPECT_EQ(i < j, SORT_ORDER.less(ranked[i], ranked[j]))
                << show(ranked[i]) << " " << show(ranked[j]);
        }
    }
    // Equal ranks: neither orders first.
    EXPECT_FALSE(SORT_ORDER.less(MailType(MAJOR_CLEAN, MINOR_NORMAL), MailType(MAJOR_CLEAN, MINOR_BOUNCE)));
    // Clean.Normal and Clean.Bounce share a rank, so less is false both ways; in the same way,
    // Dangerous.Code is not ranked before Dangerous.IFrame.
    EXPECT_FALSE(SORT_ORDER.less(MailType(MAJOR_CLEAN, MINOR_BOUNCE), MailType(MAJOR_CLEAN, MINOR_NORMAL)));
    EXPECT_FALSE(SORT_ORDER.less(MailType(MAJOR_DANGEROUS, MINOR_CODE), MailType(MAJOR_DANGEROUS, MINOR_IFRAME)));
    // Missing from the maps: rank 0.
    EXPECT_TRUE(SORT_ORDER.less(MailType(MAJOR_SPAM, static_cast<MinorType>(99)), MailType(MAJOR_SPAM, MINOR_NORMAL)));
    // The value 99 works the same way for the major: it orders before Suspect.Normal.
    EXPECT_TRUE(SORT_ORDER.less(MailType(static_cast<MajorType>(99), MINOR_NORMAL), MailType(MAJOR_SUSPECT, MINOR_NORMAL)));
}
