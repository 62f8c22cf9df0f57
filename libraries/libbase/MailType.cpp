/*
 * Converts mail types between numbers and text. Printing asserts that each number lies inside its
 * name table, indexes the tables by major and minor, and picks a spelling by style. Parsing
 * lowercases the text, splits it at the first dot and looks each half up in a word table, where
 * several aliases can map to one number. A missing minor half counts as MINOR_NORMAL.
 */
#include "libbase/MailType.h"

#include "libbase/StringTools.h"
#include "libdebug/Assert.h"

namespace tamrix {
namespace base {

using namespace mailtypes;

namespace {

// Holds one spelling per style; pick() chooses between the two.
struct Names {
    const char* capitalized;
    const char* lowercase;
};

// Indexed by major type, so the entries must stay in MajorType's numeric order, from Unknown at 0
// to Dangerous at 5.
const Names MAJOR_NAMES[] = {
    {"Unknown", "unknown"}, {"Clean", "clean"}, {"Suspect", "suspect"},
    {"Spam", "spam"},       {"Bulk", "bulk"},   {"Dangerous", "dangerous"},
};

// Indexed by minor type; entry 0 stands for the major's own name.
const Names MINOR_NAMES[] = {
    {"", ""},
    {"Clean.Empty", "clean.empty"},
    {"Clean.AlmostEmpty", "clean.almost-empty"},
    {"Clean.EmptyBody", "clean.empty-body"},
    {"Clean.Bounce", "clean.bounce"},
    {"Bulk.Advertisement", "bulk.advertising"},
    {"Bulk.Pornography", "bulk.porn"},
    {"Dangerous.Virus", "dangerous.virus"},
    {"Dangerous.Attachment", "dangerous.attachment"},
    {"Dangerous.Code", "dangerous.code"},
    {"Dangerous.IFrame", "dangerous.iframe"},
    {"Dangerous.VirusOutbreak", "dangerous.virus-outbreak"},
    {"Suspect.URL", "suspect.url"},
    {"Suspect.URLCount", "suspect.url-count"},
    {"Suspect.EmailCount", "suspect.mail-count"},
    {"Suspect.Sender", "suspect.sender"},
    {"Suspect.User1", "suspect.user1"},
    {"Suspect.User2", "suspect.user2"},
    {"Suspect.User3", "suspect.user3"},
    {"Suspect.User4", "suspect.user4"},
    {"Suspect.User5", "suspect.user5"},
    {"Suspect.User6", "suspect.user6"},
    {"Suspect.User7", "suspect.user7"},
    {"Suspect.User8", "suspect.user8"},
    {"Suspect.User9", "suspect.user9"},
};

// Pairs one accepted spelling with the enumerator it parses to.
template <class T>
struct Word {
    const char* word;
    T value;
};

const Word<MajorType> MAJOR_WORDS[] = {
    {"unknown", MAJOR_UNKNOWN}, {"clean", MAJOR_CLEAN}, {"suspect", MAJOR_SUSPECT},
    {"spam", MAJOR_SPAM},       {"bulk", MAJOR_BULK},   {"dangerous", MAJOR_DANGEROUS},
};

// Every minor name toString prints parses back to its minor through one of these words, as
// "bulk.advertising" does through the alias "advertising"; "normal" stands for an absent minor
// part.
const Word<MinorType> MINOR_WORDS[] = {
    {"normal", MINOR_NORMAL},
    {"empty", MINOR_EMPTY},
    {"almost-empty", MINOR_ALMOST_EMPTY},
    {"almostempty", MINOR_ALMOST_EMPTY},
    {"empty-body", MINOR_EMPTY_BODY},
    {"emptybody", MINOR_EMPTY_BODY},
    {"bounce", MINOR_BOUNCE},
    {"advertisement", MINOR_ADVERTISEMENT},
    {"advertising", MINOR_ADVERTISEMENT},
    {"advert", MINOR_ADVERTISEMENT},
    {"adv", MINOR_ADVERTISEMENT},
    {"pornography", MINOR_PORNOGRAPHY},
    {"porno", MINOR_PORNOGRAPHY},
    {"porn", MINOR_PORNOGRAPHY},
    {"virus", MINOR_VIRUS},
    {"attachment", MINOR_ATTACHMENT},
    {"att", MINOR_ATTACHMENT},
    {"code", MINOR_CODE},
    {"iframe", MINOR_IFRAME},
    {"virus-outbreak", MINOR_VIRUS_OUTBREAK},
    {"virusoutbreak", MINOR_VIRUS_OUTBREAK},
    {"outbreak", MINOR_VIRUS_OUTBREAK},
    {"url", MINOR_URL},
    {"url-count", MINOR_URL_COUNT},
    {"urlcount", MINOR_URL_COUNT},
    {"email-count", MINOR_EMAIL_COUNT},
    {"mail-count", MINOR_EMAIL_COUNT},
    {"emailcount", MINOR_EMAIL_COUNT},
    {"mailcount", MINOR_EMAIL_COUNT},
    {"sender", MINOR_SENDER},
    {"user1", MINOR_USER1},
    {"user2", MINOR_USER2},
    {"user3", MINOR_USER3},
    {"user4", MINOR_USER4},
    {"user5", MINOR_USER5},
    {"user6", MINOR_USER6},
    {"user7", MINOR_USER7},
    {"user8", MINOR_USER8},
    {"user9", MINOR_USER9},
};

const char* pick(const Names& names, MailTypeStyle style)
{
    return style == STYLE_CAPITALIZED ? names.capitalized : names.lowercase;
}

// Scans the table in order. The text argument is the caller's whole original input and is used
// only in the error, so "Spam.Foo" fails as unknown mail type: "Spam.Foo".
template <class T, std::size_t N>
T lookUp(const Word<T> (&words)[N], const std::string& word, const std::string& text)
{
    for (const Word<T>& w : words) {
        // Exact, case-sensitive comparison, so callers must lowercase first because every table
        // word is lower case.
        if (word == w.word)
            return w.value;
    }
    throw debug::InvalidArgumentException("unknown mail type: \"" + text + "\"", __FILE__,
                                          __LINE__);
}

} // namespace

// Braces: glibc may define major() and minor() as function-like macros.
MailType::MailType(MajorType majorType, MinorType minorType) : major{majorType}, minor{minorType}
{
}

std::string MailType::toString(MailTypeStyle style) const
{
    // The sizeof ratio is the entry count, six here, so a major of 6 or more fails rather than
    // reading past the table.
    if (major >= sizeof(MAJOR_NAMES) / sizeof(MAJOR_NAMES[0]))
        TAMRIX_FAIL("unknown major type: %d", static_cast<int>(major));
    // MINOR_NAMES has 25 entries, so the check rejects minors from 25 up.
    if (minor >= sizeof(MINOR_NAMES) / sizeof(MINOR_NAMES[0]))
        TAMRIX_FAIL("unknown minor type: %d", static_cast<int>(minor));
    // Entry 0 of MINOR_NAMES is empty, so MINOR_NORMAL prints the major's name. Any other minor
    // prints its own name with its own major prefix, so MailType(MAJOR_SPAM, MINOR_VIRUS) prints
    // "dangerous.virus" in lower-case style.
    return pick(minor == MINOR_NORMAL ? MAJOR_NAMES[major] : MINOR_NAMES[minor], style);
}

MailType MailType::fromString(const std::string& text)
{
    const std::string lower = lowercase(text);
    // Only the first dot splits: "clean.almost-empty" gives "clean" and "almost-empty", while
    // "a.b.c" leaves "b.c" as the minor word, which then fails. With no dot, the whole text is the
    // major word.
    const std::string::size_type dot = lower.find('.');
    const std::string majorWord = lower.substr(0, dot);
    // A trailing dot, as in "clean.", leaves an empty minor word, which matches no entry and
    // throws.
    const std::string minorWord = dot == std::string::npos ? "normal" : lower.substr(dot + 1);
    const MajorType major = lookUp(MAJOR_WORDS, majorWord, text);
    return MailType(major, lookUp(MINOR_WORDS, minorWord, text));
}

} // namespace base
} // namespace tamrix
