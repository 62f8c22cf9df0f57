/*
 * Checks the inbound service's configuration defaults and how an encryption mode turns into a TLS
 * policy. The first test pins what a fresh SmtpInConfig carries, from the Received header template
 * through the spooler, server, TLS and DNSBL settings to the flags that start off. The second
 * walks four encryption modes and checks that only enforced and verified modes demand TLS, while
 * the host name passes through unchanged as the common name and no certificates are set.
 */
#include "smtpin/Policy.h"
#include "smtpin/SmtpInConfig.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::sorvane;

TEST(SmtpInSettings, Defaults)
{
    const smtpin::SmtpInConfig config;
    // The %(name) placeholders are what a ReceivedHeader fills from its bindings; each CR LF
    // followed by a tab continues the one header on a new line.
    EXPECT_EQ("from [%(peer-ip)] (helo=%(helo))\r\n"
              "\tby %(domain) with %(protocol) (Sorvane %(version))\r\n"
              "\t(envelope-from <%(mailfrom)>)\r\n"
              "\tid %(message-id)\r\n"
              "\tfor <%(rcptto)>; %(date)",
              config.receivedHeader);
    // 2097152 bytes is 2 × 1024 × 1024.
    EXPECT_EQ(2097152u, config.spooler.maxBufferSize);
    EXPECT_EQ("sorvane-spool-", config.spooler.filePrefix);
    EXPECT_EQ(0u, config.server.maxConnections);
    EXPECT_TRUE(config.listenAddresses.empty());
    EXPECT_EQ("localhost", config.protocol.domain);
    EXPECT_TRUE(config.protocol.extensions.isSet(smtp::EXTENSION_SIZE));
    EXPECT_FALSE(config.protocol.extensions.isSet(smtp::EXTENSION_STARTTLS));
    EXPECT_FALSE(config.tls.Certificate.isSet() || config.tls.PrivateKey.isSet());
    EXPECT_EQ(1u, config.dnsbl.rejectScore);
    EXPECT_EQ("", config.relay.factory.client.helo);
    EXPECT_FALSE(config.relay.heloPassthrough || config.allowRelayAddresses || config.validateAddresses ||
                 config.guardlineEnabled || config.addStandardHeaders || config.snmpEnabled ||
                 config.batv.enable || config.spf.enable || config.spf.ignoreInvalidRecords);
}

TEST(SmtpInSettings, TlsRequirementOfAnEncryption)
{
    // Optional encryption maps to no requirement, the same as none; only enforced and verified
    // raise it.
    const struct {
        common::EncryptionMode mode;
        policy::TlsRequirement requirement;
    } rows[] = {{common::ENCRYPTION_NONE, policy::TLS_POLICY_NONE},
                {common::ENCRYPTION_OPTIONAL, policy::TLS_POLICY_NONE},
                {common::ENCRYPTION_ENFORCED, policy::TLS_POLICY_ENCRYPTED},
                {common::ENCRYPTION_VERIFIED, policy::TLS_POLICY_VERIFIED}};
    for (const auto& row : rows) {
        const policy::TlsPolicyParameters parameters =
            smtpin::toTlsPolicyParameters(common::Encryption(row.mode, "mx.example.org"));
        // Streaming the mode names the failing row in the test output.
        EXPECT_EQ(row.requirement, parameters.requirement) << row.mode;
        EXPECT_EQ("mx.example.org", parameters.commonName);
        EXPECT_EQ("", parameters.certificates);
    }
}
