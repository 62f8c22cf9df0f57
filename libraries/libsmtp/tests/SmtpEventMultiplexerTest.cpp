/*
 * Unit tests for the SMTP event listener base class and for the multiplexer that passes each event
 * on to its registered listeners. Recorder listeners write every call as "name:event" into one
 * shared journal and answer chosen verbs with a verdict or an exception. Each test then compares
 * that journal with the exact order of calls it expects. The tests show that a nonzero verdict
 * stops a request at the listener that gave it, and that events nobody refuses, and notifications,
 * reach the listeners in registration order. They also show that a sender rewritten by one
 * listener reaches later listeners and the caller, and that a listener exception comes out as
 * SmtpEventListenerException.
 */
#include "libsmtp/SmtpEventMultiplexer.h"

#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpEventListenerException.h"
#include "libsmtp/SmtpMessages.h"

#include "libbase/SharedPtr.h"
#include "libbase/UndefinedVariable.h"
#include "libdebug/tests/MessageOf.h"
#include "libio/IoException.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::smtp;
using tamrix::debug::test::assertionOf;

namespace {

using Parameters = SmtpEventListener::Parameters;

// Records every call as "<name>:<event>" in a shared journal and answers
// the events listed in its verdicts with their result.
class Recorder : public SmtpEventListener {
public:
    // The journal is held by reference, so it must outlive the Recorder; Chain declares its
    // journal first, so it is built before the listeners and destroyed after them.
    Recorder(std::vector<std::string>& journal, const std::string& name)
        : m_journal(journal), m_name(name) {}

    using SmtpEventListener::mailfrom;
    using SmtpEventListener::recipient;

    // Maps a verb (the text before the first space of a noted event, e.g. "recipient") to the
    // value note returns for it; verbs not in the map answer 0, which lets the multiplexer go on
    // to the next listener.
    std::map<std::string, unsigned int> verdicts;
    // When an event's verb equals this, note throws after journaling the call, so the journal
    // still shows which listener failed and that no later one was reached.
    std::string throwOn;

    unsigned int connect(SmtpResponse&, const net::SocketAddress& peer) override
    {
        return note("connect " + peer.toString());
    }
    void disconnect() override { note("disconnect"); }
    // The verb is ehlo or helo depending on the flag, so verdicts and throwOn can target either
    // form of the greeting separately.
    unsigned int helo(SmtpResponse&, const std::string& name, bool ehlo) override
    {
        return note(std::string(ehlo ? "ehlo " : "helo ") + name);
    }
    // Overrides the constant-address form; the using declaration above keeps the base class's
    // other mailfrom overload visible, which declaring this one would otherwise hide.
    unsigned int mailfrom(SmtpResponse&, const net::EmailAddress& sender, const Parameters&) override
    {
        return note("mailfrom " + sender.toString());
    }
    unsigned int recipient(SmtpResponse&, const net::EmailAddress& r, const Parameters&) override
    {
        return note("recipient " + r.toString());
    }
    unsigned int data(SmtpResponse&) override { return note("data"); }
    // Only the byte count is logged, so the journal entry is the same whatever the data holds,
    // e.g. "chunk 3".
    unsigned int chunk(SmtpResponse&, const void*, unsigned long count) override
    {
        return note("chunk " + std::to_string(count));
    }
    unsigned int endofdata(SmtpResponse&) override { return note("endofdata"); }
    unsigned int abortdata(SmtpResponse&) override { return note("abortdata"); }
    unsigned int reset(SmtpResponse&) override { return note("reset"); }
    unsigned int quit(SmtpResponse&) override { return note("quit"); }
    unsigned int xclient(SmtpResponse&, const Xclient&) override { return note("xclient"); }
    unsigned int xforward(SmtpResponse&, const Xforward&) override { return note("xforward"); }
    unsigned int auth(SmtpResponse&, const Auth& a) override { return note("auth " + a.authcid); }
    unsigned int starttls(SmtpResponse&) override { return note("starttls"); }
    // Logs the chain length and the cipher name; a default-built Cipher prints as "(NONE)", as the
    // fan-out test expects.
    void tlsUpgraded(const std::list<ssl::Certificate>& chain, const ssl::Cipher& cipher) override
    {
        note("tlsUpgraded " + std::to_string(chain.size()) + " " + cipher.name);
    }
    void tlsUpgradeFailed(const ssl::TlsError& error) override
    {
        note("tlsUpgradeFailed " + error.message());
    }
    // entry.info.name is the catalogue name of the entry, e.g. "not-implemented" for
    // SMTP_MSG_NOT_IMPLEMENTED.
    void reject(const std::string& request, const SmtpMessageName& entry,
                const std::string& message) override
    {
        note("reject " + request + " " + entry.info.name + " " + message);
    }
    void abort(const std::string& message) override { note("abort " + message); }
    void exception(const std::string& text) override { note("exception " + text); }

private:
    // Every handler ends here: journal first, then throw or answer. The verb is the text up to the
    // first space; when there is none, find gives npos and substr takes the whole event, e.g.
    // "disconnect".
    unsigned int note(const std::string& event)
    {
        m_journal.push_back(m_name + ":" + event);
        const std::string verb = event.substr(0, event.find(' '));
        if (verb == throwOn)
            throw std::runtime_error(m_name + " failed");
        const auto found = verdicts.find(verb);
        return found == verdicts.end() ? 0 : found->second;
    }

    // Shared by all Recorders of one Chain, so the journal shows the order of calls across
    // listeners.
    std::vector<std::string>& m_journal;
    std::string m_name;
};

// Rewrites the sender in the modifiable-address event.
class Rewriter : public SmtpEventListener {
public:
    using SmtpEventListener::mailfrom;
    // Overrides the modifiable-address form, which is the one the multiplexer calls; the
    // assignment changes the caller's address in place, and returning 0 lets later listeners run
    // with the new value.
    unsigned int mailfrom(SmtpResponse&, net::EmailAddress& sender, const Parameters&) override
    {
        sender = net::EmailAddress("rewritten@example.org");
        return 0;
    }
};

// Overrides only the constant-address events.
class Inspector : public SmtpEventListener {
public:
    using SmtpEventListener::mailfrom;
    using SmtpEventListener::recipient;
    // Returns 1 so the test can see that a call to the modifiable-address form on the base reached
    // this override and that its result came back unchanged.
    unsigned int mailfrom(SmtpResponse&, const net::EmailAddress& sender, const Parameters&) override
    {
        seen = sender.toString();
        return 1;
    }
    std::string seen;
};

// count Recorders named L1, L2, ... registered in that order. Members are destroyed in reverse, so
// the multiplexer and the listeners go before the journal they write to.
struct Chain {
    std::vector<std::string> journal;
    SmtpEventMultiplexer multiplexer;
    std::vector<base::SharedPtr<Recorder>> listeners;

    explicit Chain(int count)
    {
        for (int i = 1; i <= count; ++i) {
            // Names start at L1 because i starts at 1, which matches index 0 of listeners.
            listeners.push_back(base::make_shared<Recorder>(journal, "L" + std::to_string(i)));
            multiplexer.enregister(listeners.back());
        }
    }
};

} // namespace

// A bare listener answers 0 (go on) to every request, has no catalogue and no envelope, and leaves
// the response's default code 250 untouched.
TEST(SmtpEventListenerTest, DefaultsContinueAndPassCopies)
{
    SmtpEventListener listener;
    SmtpResponse response;
    EXPECT_EQ(listener.messages(), nullptr);
    EXPECT_EQ(listener.envelope(), nullptr);
    net::EmailAddress address("a@b.example");
    EXPECT_EQ(listener.connect(response, net::SocketAddress()), 0u);
    EXPECT_EQ(listener.helo(response, "x", true), 0u);
    EXPECT_EQ(listener.mailfrom(response, address, Parameters()), 0u);
    // An empty chunk with a count of 0 is accepted like any other.
    EXPECT_EQ(listener.chunk(response, "", 0), 0u);
    EXPECT_EQ(listener.auth(response, Auth()), 0u);
    EXPECT_EQ(response.code(), 250u);

    // A listener with only the constant-address event sees a copy.
    Inspector inspector;
    // Through the base reference with a non-const address, the modifiable-address handler runs;
    // its default hands the address to the constant form, whose 1 comes back, while the caller's
    // address stays as it was.
    SmtpEventListener& base = inspector;
    EXPECT_EQ(base.mailfrom(response, address, Parameters()), 1u);
    EXPECT_EQ(inspector.seen, "a@b.example");
    EXPECT_EQ(address.toString(), "a@b.example");
}

// Without a catalogue, setReply takes the entry's built-in text and fills %(domain) from the
// response bindings. With a catalogue, the configured text replaces it, while the code still comes
// from the entry.
TEST(SmtpEventListenerTest, SetReplyUsesConfiguredTextAndEntryCode)
{
    SmtpEventListener listener;
    SmtpResponse response;
    response.bindings().set("domain", "mx.example");
    listener.setReply(response, SMTP_MSG_NOT_AVAILABLE);
    EXPECT_EQ(response.code(), 421u);
    EXPECT_EQ(response.message(), "mx.example Service not available, closing transmission channel");

    SmtpMessageCatalogue texts;
    // The banner is entered and then given a text by its name; the setReply below expands that
    // text with the same domain binding.
    texts.set(SMTP_MSG_BANNER);
    texts.set("banner", "%(domain) at your service");
    SmtpEnvelope envelope;
    listener.setMessages(&texts);
    listener.setEnvelope(&envelope);
    EXPECT_EQ(listener.envelope(), &envelope);
    listener.setReply(response, SMTP_MSG_BANNER);
    EXPECT_EQ(response.code(), 220u);
    EXPECT_EQ(response.message(), "mx.example at your service");
    // This catalogue holds no RCPT_FAILED text, yet the reply still gets the entry's code 550.
    listener.setReply(response, SMTP_MSG_RCPT_FAILED);
    EXPECT_EQ(response.code(), 550u);

    // An entry that has a code but no text anywhere makes setReply throw UndefinedVariable naming
    // the entry, both with a catalogue and without one.
    const SmtpMessageName textless(SmtpMessageInfo{"textless", 550});
    try {
        listener.setReply(response, textless);
        FAIL() << "no exception";
    } catch (const base::UndefinedVariable& e) {
        EXPECT_EQ(e.message(), "Undefined variable: textless");
    }
    listener.setMessages(nullptr);
    EXPECT_THROW(listener.setReply(response, textless), base::UndefinedVariable);
    EXPECT_EQ(response.code(), 550u);
}

// With no listener registered, each request answers 0 and the notifications do nothing.
TEST(SmtpEventMultiplexerTest, NoListenersContinue)
{
    SmtpEventMultiplexer multiplexer;
    SmtpResponse response;
    net::EmailAddress address("a@b.example");
    EXPECT_EQ(multiplexer.connect(response, net::SocketAddress()), 0u);
    EXPECT_EQ(multiplexer.recipient(response, address, Parameters()), 0u);
    EXPECT_EQ(multiplexer.endofdata(response), 0u);
    multiplexer.disconnect();
    multiplexer.abort("x");
}

// L2's verdict 2 ends recipient before L3 is asked, so 2 is the result even though L3 would answer
// 1. helo, which all three answer with 0, and disconnect reach every listener.
TEST(SmtpEventMultiplexerTest, FirstObjectionDecidesNotificationsReachAll)
{
    Chain chain(3);
    chain.listeners[1]->verdicts["recipient"] = 2;
    chain.listeners[2]->verdicts["recipient"] = 1;
    SmtpResponse response;
    net::EmailAddress address("r@x.example");
    EXPECT_EQ(chain.multiplexer.recipient(response, address, Parameters()), 2u);
    EXPECT_EQ(chain.multiplexer.helo(response, "h", false), 0u);
    chain.multiplexer.disconnect();
    EXPECT_EQ(chain.journal,
              (std::vector<std::string>{"L1:recipient r@x.example", "L2:recipient r@x.example",
                                        "L1:helo h", "L2:helo h", "L3:helo h", "L1:disconnect",
                                        "L2:disconnect", "L3:disconnect"}));

    chain.journal.clear();
    // Through the base reference, each remaining event must reach L1, L2 and L3 in turn before the
    // next event starts.
    SmtpEventListener& events = chain.multiplexer;
    EXPECT_EQ(events.connect(response, net::SocketAddress(net::IpAddress("192.0.2.1"), 25)), 0u);
    EXPECT_EQ(events.data(response), 0u);
    EXPECT_EQ(events.chunk(response, "abc", 3), 0u);
    EXPECT_EQ(events.abortdata(response), 0u);
    EXPECT_EQ(events.reset(response), 0u);
    EXPECT_EQ(events.quit(response), 0u);
    EXPECT_EQ(events.xclient(response, Xclient()), 0u);
    EXPECT_EQ(events.xforward(response, Xforward()), 0u);
    Auth auth;
    auth.authcid = "u";
    EXPECT_EQ(events.auth(response, auth), 0u);
    EXPECT_EQ(events.starttls(response), 0u);
    events.tlsUpgraded(std::list<ssl::Certificate>(), ssl::Cipher());
    events.tlsUpgradeFailed(ssl::TlsError("handshake", __FILE__, __LINE__));
    events.reject("EXPN x", SMTP_MSG_NOT_IMPLEMENTED, "Command not implemented");
    events.abort("bye");
    events.exception("oops");
    const std::vector<std::string> expected = {
        "connect 192.0.2.1:25", "data", "chunk 3", "abortdata", "reset", "quit", "xclient",
        "xforward", "auth u", "starttls", "tlsUpgraded 0 (NONE)", "tlsUpgradeFailed handshake",
        "reject EXPN x not-implemented Command not implemented", "abort bye", "exception oops"};
    // Builds the expected journal: each event repeated for L1, L2 and L3, in that order, before
    // the next event.
    std::vector<std::string> all;
    for (const std::string& event : expected)
        for (const char* name : {"L1:", "L2:", "L3:"})
            all.push_back(name + event);
    EXPECT_EQ(chain.journal, all);
}

// The Rewriter is registered before the Recorder, so the Recorder runs after the rewrite.
TEST(SmtpEventMultiplexerTest, RewrittenSenderReachesLaterListeners)
{
    std::vector<std::string> journal;
    SmtpEventMultiplexer multiplexer;
    multiplexer.enregister(base::make_shared<Rewriter>());
    multiplexer.enregister(base::make_shared<Recorder>(journal, "L2"));
    SmtpResponse response;
    net::EmailAddress sender("original@example.com");
    // The multiplexer gets a non-const address. L2 records the rewritten value, and the caller's
    // variable holds it afterwards.
    EXPECT_EQ(multiplexer.mailfrom(response, sender, Parameters{{"SIZE", "1"}}), 0u);
    EXPECT_EQ(journal, std::vector<std::string>{"L2:mailfrom rewritten@example.org"});
    EXPECT_EQ(sender.toString(), "rewritten@example.org");
}

// L2 throws a std::runtime_error on ehlo. The multiplexer stops there, so L3 is never called, and
// rethrows it as SmtpEventListenerException with the original message.
TEST(SmtpEventMultiplexerTest, ListenerExceptionsAreWrapped)
{
    Chain chain(3);
    chain.listeners[1]->throwOn = "ehlo";
    SmtpResponse response;
    try {
        chain.multiplexer.helo(response, "h", true);
        FAIL() << "no exception";
    } catch (const SmtpEventListenerException& e) {
        EXPECT_EQ(e.message(), "L2 failed");
    }
    EXPECT_EQ(chain.journal, (std::vector<std::string>{"L1:ehlo h", "L2:ehlo h"}));

    // A notification behaves the same: disconnect stops at the throwing L2 too.
    chain.listeners[1]->throwOn = "disconnect";
    chain.journal.clear();
    EXPECT_THROW(chain.multiplexer.disconnect(), SmtpEventListenerException);
    EXPECT_EQ(chain.journal, (std::vector<std::string>{"L1:disconnect", "L2:disconnect"}));

    // A failure of the system's own kind keeps its message, file and line.
    class Failing : public SmtpEventListener {
    public:
        unsigned int data(SmtpResponse&) override { throw io::ParseFailed("bad", "here.cpp", 7); }
    };
    SmtpEventMultiplexer multiplexer;
    multiplexer.enregister(base::make_shared<Failing>());
    try {
        multiplexer.data(response);
        FAIL() << "no exception";
    } catch (const SmtpEventListenerException& e) {
        EXPECT_EQ(e.message(), "bad");
        EXPECT_STREQ(e.file(), "here.cpp");
        EXPECT_EQ(e.line(), 7u);
    }
}

// Registering an empty pointer fails an assertion. So does calling the constant-address mailfrom
// or recipient on the multiplexer, which handles only the modifiable-address forms it passes on to
// its listeners.
TEST(SmtpEventMultiplexerTest, MisuseIsAnAssertion)
{
    SmtpEventMultiplexer multiplexer;
    EXPECT_EQ(assertionOf([&] { multiplexer.enregister(base::SharedPtr<SmtpEventListener>()); }),
              "Assertion '!listener.empty()' failed");
    SmtpResponse response;
    // The address is const, so the calls below bind to the constant-address overloads.
    const net::EmailAddress address("a@b.example");
    SmtpEventListener& events = multiplexer;
    EXPECT_EQ(assertionOf([&] { events.mailfrom(response, address, Parameters()); }),
              "Called wrong SmtpEventListener::mailfrom event handler");
    EXPECT_EQ(assertionOf([&] { events.recipient(response, address, Parameters()); }),
              "Called wrong SmtpEventListener::recipient event handler");
}
