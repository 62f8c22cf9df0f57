// The wire mail type of a mail-action question and the daemon's mail
// actions made from an answer's.
#include "libdebug/Exception.h"
#include "velocitor/Conversions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {
namespace {

namespace types = base::mailtypes;

// The actions as their log texts, or the failure's message.
std::string converted(const std::vector<MailAction>& actions)
{
    // Joins the converted actions with " | " into one line. A debug::Exception from any action
    // replaces the whole text with "! " and the message, so a partial list never shows.
    try {
        std::string text;
        for (const policy::MailAction& action : toMailActions(actions))
            text += (text.empty() ? "" : " | ") + policy::toString(action);
        return text;
    } catch (const debug::Exception& e) {
        return "! " + e.message();
    }
}

// Gives the wire pair as "major.minor", or "! " and the message when the conversion refuses the
// type.
std::string wire(types::MajorType major, types::MinorType minor)
{
    try {
        const MailType type = toMailType(base::MailType(major, minor));
        return std::to_string(type.major) + "." + std::to_string(type.minor);
    } catch (const debug::InvalidArgumentException& e) {
        return "! " + e.message();
    }
}

TEST(VelocitorConversions, MailTypes)
{
    EXPECT_EQ("0.0", wire(types::MAJOR_CLEAN, types::MINOR_NORMAL));
    EXPECT_EQ("0.4", wire(types::MAJOR_CLEAN, types::MINOR_BOUNCE));
    EXPECT_EQ("1.0", wire(types::MAJOR_SPAM, types::MINOR_NORMAL));
    EXPECT_EQ("2.6", wire(types::MAJOR_BULK, types::MINOR_PORNOGRAPHY));
    EXPECT_EQ("3.7", wire(types::MAJOR_DANGEROUS, types::MINOR_VIRUS));
    EXPECT_EQ("3.11", wire(types::MAJOR_DANGEROUS, types::MINOR_VIRUS_OUTBREAK));
    // Suspect and unknown majors have no wire form. The major is judged before the minor:
    // MINOR_URL with MAJOR_SUSPECT reports the major, while with MAJOR_SPAM it reports the minor.
    EXPECT_EQ("! invalid major mail type", wire(types::MAJOR_SUSPECT, types::MINOR_URL));
    EXPECT_EQ("! invalid major mail type", wire(types::MAJOR_UNKNOWN, types::MINOR_NORMAL));
    EXPECT_EQ("! invalid minor mail type", wire(types::MAJOR_SPAM, types::MINOR_URL));
}

TEST(VelocitorConversions, MailActions)
{
    // Type 2 follows the same line rules as a header, so "a\nb" fails. Type 4 ignores its
    // parameter. Type 7 splits off a ":port" and range-checks it (70000 overflows, -1 underflows),
    // while type 10 keeps the text whole. Type 8 reads only the first word. Types 11 and -1 are
    // refused and fail the whole list, even after a valid action.
    struct Case {
        std::vector<MailAction> actions;
        std::string result;
    };
    // Type 0 trims blanks around the name and before the value, so "X-Flag :  yes " becomes
    // "X-Flag: yes " with the trailing blank kept. A name with a blank, a non-ASCII byte or DEL is
    // refused. A value may go on only as a folded line, so an added "Bcc:" line or a NUL is
    // refused.
    const std::vector<Case> cases = {
        {{{3, ""}, {0, "X-Flag :  yes "}}, "DELIVER | ADD-HEADER X-Flag: yes "},
        {{{0, " \tX-A\r\n:v"}}, "ADD-HEADER X-A: v"},
        {{{0, "X-A:"}}, "ADD-HEADER X-A: "},
        {{{0, "X-A: one\r\n two"}}, "ADD-HEADER X-A: one\r\n two"},
        {{{0, "no colon"}}, "! no delimiter in subject string"},
        {{{0, "X A: v"}}, "! invalid header value"},
        {{{0, ": v"}}, "! invalid header value"},
        {{{0, "X-\xc3\xa4: v"}}, "! invalid header value"},
        {{{0, "X-\x7f: v"}}, "! invalid header value"},
        {{{0, "X-!~: v"}}, "ADD-HEADER X-!~: v"},
        {{{0, "X-A: v\r\nBcc: x@example.org"}}, "! invalid header value"},
        {{{0, std::string("X-A: v\0w", 8)}}, "! invalid header value"},
        {{{2, "[SPAM] "}, {1, "X-Old"}}, "REWRITE-SUBJECT [SPAM]  | REMOVE-HEADER X-Old"},
        {{{2, "a\nb"}}, "! invalid header value"},
        {{{4, "ignored"}, {5, ""}}, "DELETE | REJECT"},
        {{{6, "to@example.org"}, {9, "copy@example.org"}}, "FORWARD to@example.org | COPY-TO copy@example.org"},
        {{{7, "relay.example.org:2525"}}, "SET-SERVER relay.example.org: 2525"},
        {{{7, "relay.example.org"}}, "SET-SERVER relay.example.org"},
        {{{10, "relay.example.org:abc"}}, "COPY-MAIL relay.example.org:abc"},
        {{{7, "relay.example.org:70000"}}, "! numeric overflow"},
        {{{7, "relay.example.org:-1"}}, "! numeric underflow"},
        {{{8, "bulk.advertisement trailing"}}, "SUBSTITUTE-TYPE bulk.advertising"},
        {{{3, ""}, {11, "x"}}, "! invalid mail action type"},
        {{{-1, ""}}, "! invalid mail action type"},
    };
    // The expected text doubles as the failure message, naming the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, converted(c.actions)) << c.result;
}

// A port is taken only from digits after the colon. With no colon, or with an empty or non-digit
// suffix, the whole text is the host and the port is 0; 65535 is still kept as a port.
TEST(VelocitorConversions, Servers)
{
    EXPECT_EQ(net::HostPort("h.example", 2525), toServer("h.example:2525"));
    EXPECT_EQ(net::HostPort("h.example", 0), toServer("h.example"));
    EXPECT_EQ(net::HostPort("h.example:", 0), toServer("h.example:"));
    EXPECT_EQ(net::HostPort("h.example:x1", 0), toServer("h.example:x1"));
    EXPECT_EQ(net::HostPort("h.example", 65535), toServer("h.example:65535"));
}

} // namespace
} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
