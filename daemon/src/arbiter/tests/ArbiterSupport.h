// One arbiter over the configuration's policy queries, a scripted scan
// adapter and freezing store, a real outbound relay (aiosmtpd behind the
// pool "DEFAULT") and a log that keeps every line; the clock is a value
// the test sets. Also the policy stand-ins that record or fail on purpose.
#pragma once

#include "ArbiterFakes.h"
#include "ClientPeers.h"
#include "arbiter/Arbiter.h"
#include "common/tests/RecordingSink.h"
#include "config/policy/Config.h"
#include "config/policy/Factory.h"
#include "libbase/Ascii.h"
#include "libbase/UniquePtr.h"
#include "libbase/tests/TempDir.h"
#include "libio/Path.h"
#include "libio/SpoolDevice.h"
#include "libio/Spooler.h"
#include "liblog/LogConfig.h"
#include "libsmtp/SmtpEnvelope.h"
#include "mgmt/MgmtModule.h"
#include "policy/IpBlockQuery.h"
#include "policy/MailActionQuery.h"
#include "smtpout/SmtpOutConfig.h"
#include "smtpout/SvSmtpOutProxy.h"

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {
namespace test {

// The configuration's answers, each question recorded as
// "<client> <sender> <type>"; fails for one recipient when told.
class RecordingActionQuery : public policy::MailActionQuery {
public:
    // The inner query gives every answer; this wrapper only adds the record in asked and the
    // scripted failure, and source() passes the inner name through.
    explicit RecordingActionQuery(base::SharedPtr<policy::MailActionQuery> inner) : m_inner(inner) {}

    std::vector<policy::MailAction> getMailActions(const net::IpAddress& client,
                                                   const net::EmailAddress& sender,
                                                   const net::EmailAddress& recipient,
                                                   const base::MailType& type,
                                                   const ProcessingStage& stage) override
    {
        // The record holds the client, the sender in angle brackets and the lowercase type, plus "
        // after-freezing" when asked at STAGE_AFTER_FREEZING, so a test can tell a second question
        // for a mail from the first; the recipient is not part of it. The entry is pushed before
        // the failure check, so a failing question is still recorded.
        asked.push_back(client.toString() + " <" + sender.toString() + "> " +
                        type.toString(base::STYLE_LOWERCASE) +
                        (stage == STAGE_AFTER_FREEZING ? " after-freezing" : ""));
        if (base::lowercase(recipient.toString()) == base::lowercase(failFor))
            throw debug::Exception("action store unreachable", __FILE__, __LINE__);
        return m_inner->getMailActions(client, sender, recipient, type, stage);
    }
    std::string source() const override { return m_inner->source(); }

    // One entry per call, in call order.
    std::vector<std::string> asked;
    std::string failFor;

private:
    base::SharedPtr<policy::MailActionQuery> m_inner;
};

class ScriptedIpBlockQuery : public policy::IpBlockQuery {
public:
    // fail is checked first, so it wins over blocked; detail is written only for a blocked client
    // and is otherwise left as the caller passed it.
    bool isBlocked(const net::IpAddress&, std::string& detail) override
    {
        if (fail)
            throw debug::Exception("block list unreachable", __FILE__, __LINE__);
        if (blocked)
            detail = "listed";
        return blocked;
    }
    std::string source() const override { return "test"; }

    bool blocked = false;
    bool fail = false;
};

class ArbiterSetup {
public:
    // Members are built in declaration order, not in the order of this list: m_dir and m_outConfig
    // come first and the two spoolers last, so the temporary directory exists before they get its
    // path, and mgmt is built before out, which takes it. The spoolers differ only in their first
    // setting, 1u << 20 (1048576) against 16; spool() picks m_fileSpooler when a file is asked
    // for.
    explicit ArbiterSetup(bool relay = true)
        : mgmt("", "0"),
          out(m_outConfig, mgmt),
          m_spooler(io::SpoolerConfig(1u << 20, io::Path(m_dir.path()), "spool-",
                                      io::SpoolerConfig::DEFAULT_FILE_PERMISSIONS)),
          m_fileSpooler(io::SpoolerConfig(16, io::Path(m_dir.path()), "spool-",
                                          io::SpoolerConfig::DEFAULT_FILE_PERMISSIONS))
    {
        // With relay false no aiosmtpd starts and out has no pool, for tests that send nothing.
        if (relay) {
            aio = base::make_unique<smtp::clienttest::AioServer>("{}");
            smtpout::SmtpOutPoolConfig pool;
            // The pool's single server is the local aiosmtpd at the port it was given; both
            // timeouts use WAIT, so a relay that stops answering ends in a timeout.
            pool.factory.servers[0].push_back(net::HostPort("127.0.0.1", aio->address().port()));
            pool.factory.client.helo = "pool.example";
            pool.factory.client.commandTimeout = base::Timeout(smtp::clienttest::WAIT);
            pool.factory.connectTimeout = base::Timeout(smtp::clienttest::WAIT);
            // The pool goes into m_outConfig and is also added to out, which was built before the
            // pool existed.
            m_outConfig.pools[smtpout::DEFAULT_POOL_NAME] = pool;
            out.addPool(smtpout::DEFAULT_POOL_NAME, pool);
        }
        log::LogConfig logConfig;
        log = log::Log(sink, logConfig.messages, logConfig.sections);
        envelope.connectionId = "C1";
        envelope.messageNumber = 1;
        envelope.mailfrom = net::EmailAddress("s@example.org");
        envelope.peer = net::SocketAddress(net::IpAddress("192.0.2.9"), 4321);
        envelope.local = net::SocketAddress(net::IpAddress("127.0.0.1"), 25);
        envelope.helo = "client.example";
    }

    // Builds the arbiter over the settings and policy as they stand.
    Arbiter& build()
    {
        // Each call makes a new arbiter and a new RecordingActionQuery, replacing the earlier
        // ones, so asked starts empty and failFor has to be set after build(); changes to policy
        // or config take effect only through another build().
        config::policy::Factory factory(policy);
        actions = base::make_shared<RecordingActionQuery>(factory.createMailActionQuery());
        // A test's ipBlock takes the place of the configuration's block query only when one was
        // set.
        base::SharedPtr<policy::IpBlockQuery> blocks = ipBlock;
        if (blocks.empty())
            blocks = factory.createIpBlockQuery();
        // The clock reads now on every call through this, so a test can move the time after
        // build().
        arbiter = base::make_unique<Arbiter>(config, log, actions, factory.createFeatureQuery(), blocks, sdk,
                                             out, fridge, mgmt, [this]() { return now; });
        return *arbiter;
    }

    // The mail in a spool kept in memory, or in a file when asked.
    base::SharedPtr<io::SpoolDevice> spool(const std::string& text, bool inFile = false)
    {
        // After writing and flushing, the device is moved back to its first byte so whoever reads
        // it gets the whole mail.
        base::SharedPtr<io::SpoolDevice> device = inFile ? m_fileSpooler.spool() : m_spooler.spool();
        device->write(text.data(), text.size());
        device->flush();
        device->seek(0, io::FROM_BEGIN);
        return device;
    }

private:
    base::test::TempDir m_dir;
    smtpout::SmtpOutConfig m_outConfig;

public:
    base::UniquePtr<smtp::clienttest::AioServer> aio;
    config::policy::Config policy;
    ArbiterConfig config;
    FakeSdkProxy sdk;
    FakeFridgeProxy fridge;
    mgmt::MgmtModule mgmt;
    smtpout::SvSmtpOutProxy out;
    common::test::RecordingSink sink;
    log::Log log;
    smtp::SmtpEnvelope envelope;
    // Start value of the clock; tests set it directly.
    base::Timestamp now = base::Timestamp(1.0e9);
    base::SharedPtr<RecordingActionQuery> actions;
    base::SharedPtr<ScriptedIpBlockQuery> ipBlock;
    base::UniquePtr<Arbiter> arbiter;

private:
    io::Spooler m_spooler;
    io::Spooler m_fileSpooler;
};

} // namespace test
} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
