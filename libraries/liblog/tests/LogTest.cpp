/*
 * Exercises the Log front end against an in-memory sink. Messages declared here go into
 * catalogues, and a Log is built from a sink plus those catalogues. Each test then streams or logs
 * messages and inspects what RecordingSink kept. The tests cover a Log with no sink, filtering by
 * the sink range and by a section's range, placeholder expansion and escaping, how a Log's own
 * bindings combine with per-call bindings and with copies, the MessageProxy built with %, and the
 * messages that are dropped without any error reaching the caller.
 */
#include "liblog/Log.h"

#include "libbase/Binding.h"
#include "libbase/Bindings.h"
#include "libdebug/Exception.h"
#include "liblog/Catalogue.h"
#include "liblog/LogConfig.h"
#include "liblog/Sections.h"
#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tamrix;
using namespace tamrix::log;

namespace {

// Placeholder names used both inside the connect template and as binding keys, so a binding only
// takes effect under exactly these strings.
const std::string VAR_PEER = "peer";
const std::string VAR_HELO = "helo";

// A section of its own, so that its range can be narrowed without touching the general section.
TAMRIX_LOG_SECTION(LOG_SECTION_TEST_RELAY);

TAMRIX_LOG_MESSAGE(DEBUG_TEST_TRACE, sections::LOG_SECTION_GENERAL, levels::DEBUG, "trace");
// Two placeholders; the literal quotes around the helo value belong to the template and are
// written as they are, while bound values are escaped.
TAMRIX_LOG_MESSAGE(NOTICE_TEST_CONNECT, sections::LOG_SECTION_GENERAL, levels::NOTICE,
                   "Connect from %(" + VAR_PEER + ") helo \"%(" + VAR_HELO + ")\"");
TAMRIX_LOG_MESSAGE(WARNING_TEST_RELAY, LOG_SECTION_TEST_RELAY, levels::WARNING, "relay warning");
TAMRIX_LOG_MESSAGE(ERROR_TEST_RELAY, LOG_SECTION_TEST_RELAY, levels::ERROR, "relay error");
// BadMessagesAreDroppedSilently replaces this message's text with an unclosed placeholder.
TAMRIX_LOG_MESSAGE(INFO_TEST_ERROR, sections::LOG_SECTION_GENERAL, levels::INFO,
                   "failed: %(" + VAR_ERROR + ")");
// Declared with no default template and never put into the catalogues, so Log has no text for it
// and drops it.
extern const MessageName INFO_TEST_NO_DEFAULT(MessageInfo{
    impl::toMessageName("INFO_TEST_NO_DEFAULT"), sections::LOG_SECTION_GENERAL, levels::INFO});

// Keeps what reaches it; write() fails on demand.
class RecordingSink : public Sink {
public:
    // The range given here is the sink's own filter; Log consults it before calling write().
    explicit RecordingSink(const Range& range) : Sink(SinkConfig(range)) {}

    void check() override {}
    // Records each call in order. When failing is set it throws instead, so a test can check that
    // Log absorbs sink errors.
    void write(levels::Level level, const std::string& text) override
    {
        if (failing)
            throw debug::Exception("disk full", __FILE__, __LINE__);
        lines.emplace_back(level, text);
    }

    std::vector<std::pair<levels::Level, std::string>> lines;
    bool failing = false;
};

// Registers every test message except INFO_TEST_NO_DEFAULT, plus both sections. Tests adjust these
// before constructing a Log, which keeps its own copy.
struct Catalogues {
    Catalogues()
    {
        for (const MessageName* m : {&DEBUG_TEST_TRACE, &NOTICE_TEST_CONNECT, &WARNING_TEST_RELAY,
                                     &ERROR_TEST_RELAY, &INFO_TEST_ERROR})
            messages.set(*m);
        sections.set(sections::LOG_SECTION_GENERAL);
        sections.set(LOG_SECTION_TEST_RELAY);
    }

    MessageCatalogue messages;
    SectionCatalogue sections;
};

} // namespace

// A default Log has no sink, so streaming and log() do nothing; only sink() reports the absence,
// by throwing.
TEST(LogTest, WithoutSinkNothingHappens)
{
    Log log;
    EXPECT_FALSE(log.hasSink());
    log << NOTICE_TEST_CONNECT;
    log.log(INFO_TEST_NO_DEFAULT, base::Bindings());
    try {
        log.sink();
        FAIL() << "no exception";
    } catch (const debug::Exception& e) {
        EXPECT_EQ(e.message(), "no log sink");
    }
}

// The sink passes INFO and above and the relay section passes ERROR and above. DEBUG fails the
// sink range, WARNING fails the section range, and only the ERROR message is written.
TEST(LogTest, FiltersBySinkAndSectionRanges)
{
    RecordingSink sink(Range(levels::INFO, levels::EMERGENCY));
    Catalogues c;
    // The test relies on the name "test-relay" addressing LOG_SECTION_TEST_RELAY in the section
    // catalogue.
    c.sections.set("test-relay", Range(levels::ERROR, levels::EMERGENCY));
    const Log log(sink, c.messages, c.sections);
    EXPECT_TRUE(log.hasSink());
    EXPECT_EQ(&log.sink(), &sink);

    log << DEBUG_TEST_TRACE << WARNING_TEST_RELAY << ERROR_TEST_RELAY;
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].first, levels::ERROR);
    EXPECT_EQ(sink.lines[0].second, "relay error");

    // The Log copied the catalogues: later changes to the originals do not count.
    c.sections.set("test-relay", Range::ALL);
    log << WARNING_TEST_RELAY;
    EXPECT_EQ(sink.lines.size(), 1u);
}

// Each value is bound to helo and must come out escaped. Newline, tab, CR, quote, backslash, other
// control bytes and bytes from 0x7f upward become backslash escapes. Printable text stays as it
// is, and %(…) or %% inside a value is not expanded a second time.
TEST(LogTest, ExpandsAndEscapesValues)
{
    RecordingSink sink(Range::ALL);
    Catalogues c;
    Log log(sink, c.messages, c.sections);

    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"plain value", "plain value"},
        {"two\nlines", "two\\nlines"},
        {"tab\there\rCR", "tab\\there\\rCR"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"back\\slash", "back\\\\slash"},
        {"M\xe4il", "M\\xe4il"},
        {"\x01\x1f\x7f\x80\xff", "\\x01\\x1f\\x7f\\x80\\xff"},
        {"%(peer) %%", "%(peer) %%"},
    };
    // The sink is cleared on each pass so that lines[0] always belongs to the current case.
    for (const auto& t : cases) {
        sink.lines.clear();
        log << (NOTICE_TEST_CONNECT % base::Binding<std::string>(VAR_PEER, "host")
                                    % base::Binding<std::string>(VAR_HELO, t.value));
        ASSERT_EQ(sink.lines.size(), 1u);
        // The template's own quotes stay as they are.
        EXPECT_EQ(sink.lines[0].second, std::string("Connect from host helo \"") + t.written + "\"")
            << t.value;
    }

    // Unbound placeholders stay as written.
    sink.lines.clear();
    log << NOTICE_TEST_CONNECT;
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, "Connect from %(peer) helo \"%(helo)\"");
}

// For the same name, a per-call binding wins over the Log's own binding; names missing from the
// call fall back to the Log's bindings.
TEST(LogTest, OwnBindingsAndCallBindings)
{
    RecordingSink sink(Range::ALL);
    Catalogues c;
    Log log(sink, c.messages, c.sections);
    log.bindings().set(VAR_PEER, "own-peer");
    log.bindings().set(VAR_HELO, "own-helo");

    base::Bindings call;
    call.set(VAR_HELO, "call-helo");
    log.log(NOTICE_TEST_CONNECT, call);
    log << NOTICE_TEST_CONNECT;

    // A copy shares the sink but not the bindings.
    Log copy(log);
    // This changes only the copy: entry 2 of sink.lines shows copy-peer, while entry 3, written
    // through the original, still shows own-peer.
    copy.bindings().set(VAR_PEER, "copy-peer");
    copy << NOTICE_TEST_CONNECT;
    log << NOTICE_TEST_CONNECT;

    ASSERT_EQ(sink.lines.size(), 4u);
    EXPECT_EQ(sink.lines[0].second, "Connect from own-peer helo \"call-helo\"");
    EXPECT_EQ(sink.lines[1].second, "Connect from own-peer helo \"own-helo\"");
    EXPECT_EQ(sink.lines[2].second, "Connect from copy-peer helo \"own-helo\"");
    EXPECT_EQ(sink.lines[3].second, "Connect from own-peer helo \"own-helo\"");

    // Swapping with a default Log moves the sink and the bindings across, which leaves copy
    // without a sink.
    Log other;
    other.swap(copy);
    EXPECT_FALSE(copy.hasSink());
    EXPECT_EQ(other.bindings().get(VAR_PEER), "copy-peer");
}

// % collects bindings into a proxy. A later binding for a name replaces an earlier one, and
// binding a whole Bindings object takes its contents at that moment.
TEST(LogTest, MessageProxy)
{
    const std::string peer = "10.0.0.1";
    const char* helo = "mx.example";
    const MessageProxy proxy = NOTICE_TEST_CONNECT % base::Binding(VAR_PEER, peer)
                                                   % base::Binding(VAR_HELO, helo)
                                                   % base::Binding(VAR_HELO, "replaced");
    EXPECT_EQ(&proxy.message(), &NOTICE_TEST_CONNECT);
    EXPECT_EQ(proxy.bindings().get(VAR_PEER), peer);
    EXPECT_EQ(proxy.bindings().get(VAR_HELO), "replaced");

    base::Bindings all;
    all.set(VAR_PEER, "p");
    const MessageProxy whole = NOTICE_TEST_CONNECT % all;
    // The proxy holds what the Bindings contained when % ran, so the later set leaves it at "p".
    all.set(VAR_PEER, "changed later");
    EXPECT_EQ(whole.bindings().get(VAR_PEER), "p");
}

// Invalid or missing templates and a throwing sink all end with nothing written and no exception
// reaching the caller.
TEST(LogTest, BadMessagesAreDroppedSilently)
{
    RecordingSink sink(Range::ALL);
    Catalogues c;
    // Templates are overridden by name; the inline comments below say which broken form each
    // logged message meets.
    c.messages.set("test-trace", "");
    c.messages.set("test-relay", "100% broken");
    c.messages.set("test-error", "unclosed %(error");
    Log log(sink, c.messages, c.sections);

    log << DEBUG_TEST_TRACE;        // expands to nothing
    log << ERROR_TEST_RELAY;        // lone "%"
    log << INFO_TEST_ERROR;         // "%(" without ")"
    log << INFO_TEST_NO_DEFAULT;    // neither configured nor a default
    EXPECT_TRUE(sink.lines.empty());

    // WARNING_TEST_RELAY still has a valid template, so the only reason nothing is recorded is
    // that write() throws.
    sink.failing = true;
    log << WARNING_TEST_RELAY;
    EXPECT_TRUE(sink.lines.empty());

    // Unregistered entries fall back to their default template.
    sink.failing = false;
    // With empty catalogues, messages are still written, using the default template from their
    // declaration.
    Log bare(sink, MessageCatalogue(), SectionCatalogue());
    bare << WARNING_TEST_RELAY;
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, "relay warning");
}
