// The daemon's common catalogue as one table, and its entries going through
// a log front end as the modules use them.
#include "common/Logging.h"

#include "RecordingSink.h"
#include "libbase/Bindings.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::common;
using tamrix::sorvane::common::test::RecordingSink;
using log::levels::INFO;
using log::levels::NOTICE;

namespace {

// One expected catalogue entry: the entry itself, plus the level, section name and default text it
// must carry.
struct Row {
    // A pointer to the extern entry, so each check reads the object as it was built at static
    // initialisation.
    const log::MessageName* entry;
    log::levels::Level level;
    // Held as a plain name, so entries in the library sections general, smtp and fridge can be
    // checked without those sections' objects.
    const char* section;
    // Compared byte for byte, so the blanks and quotes in each text are pinned as well.
    const char* text;
};

// The expected table in the same order as the declarations in common/Logging.h, one row per
// message.
const std::vector<Row>& catalogue()
{
    // Built once on the first call and then shared. It holds only addresses and literals, so it
    // does not depend on the order in which the catalogue's own objects are initialised.
    static const std::vector<Row> rows = {
        {&NOTICE_GENERAL_START, NOTICE, "general", "Sorvane v%(version) starting"},
        {&NOTICE_GENERAL_SHUTDOWN, NOTICE, "general", "Sorvane received shutdown request"},
        {&NOTICE_GENERAL_RECONFIGURE, NOTICE, "general", "Sorvane received reconfigure request"},
        {&NOTICE_GUARDLINE_THROTTLED_CONNECT, NOTICE, "guardline",
         "[%(connection-id)]   Guardline throttled %(peer) due to %(limit)"},
        {&NOTICE_GUARDLINE_THROTTLED_MAILFROM, NOTICE, "guardline",
         "[%(message-id)] Guardline throttled %(peer) from <%(mailfrom)> due to %(limit)"},
        {&NOTICE_GUARDLINE_THROTTLED_RCPTTO, NOTICE, "guardline",
         "[%(message-id)] Guardline throttled %(peer) from <%(mailfrom)> to <%(rcptto)> due to %(limit)"},
        {&NOTICE_GUARDLINE_BLACKLISTED_CONNECT, NOTICE, "guardline",
         "[%(connection-id)]   Guardline blacklisted %(peer)"},
        {&NOTICE_GUARDLINE_BLACKLISTED_MAILFROM, NOTICE, "guardline",
         "[%(message-id)] Guardline blacklisted <%(mailfrom)>"},
        {&NOTICE_GUARDLINE_BLACKLISTED_RCPTTO, NOTICE, "guardline",
         "[%(message-id)] Guardline blacklisted %(peer) from <%(mailfrom)> to <%(rcptto)>"},
        {&NOTICE_GUARDLINE_INVALID_RCPTTO, NOTICE, "guardline",
         "[%(message-id)] Guardline rejected <%(rcptto)> from <%(mailfrom)>"},
        {&NOTICE_GUARDLINE_HIGHLOAD, NOTICE, "guardline",
         "[%(connection-id)]   Guardline throttled %(peer) in high load operation"},
        {&NOTICE_GUARDLINE_GREYLISTED_CONNECT, NOTICE, "guardline",
         "[%(connection-id)]   Guardline greylisted %(peer)"},
        {&NOTICE_GUARDLINE_GREYLISTED_RCPTTO, NOTICE, "guardline",
         "[%(message-id)] Guardline greylisted %(peer) from <%(mailfrom)> to <%(rcptto)>"},
        {&NOTICE_ACL_CONNECT_DENIED, NOTICE, "smtp", "[%(connection-id)]   Connect denied for %(peer)"},
        {&NOTICE_ACL_RELAY_DENIED, NOTICE, "smtp", "[%(message-id)] Relaying denied for %(peer) to <%(rcptto)>"},
        {&NOTICE_ACL_XCLIENT_DENIED, NOTICE, "smtp", "[%(connection-id)]   SMTP xclient denied for %(peer)"},
        {&NOTICE_ACL_XFORWARD_DENIED, NOTICE, "smtp", "[%(message-id)] SMTP xforward denied for %(peer)"},
        {&NOTICE_RELAY_ADDRESS_DENIED, NOTICE, "smtp",
         "[%(message-id)] Recipient address %(rcptto) rejected by relay address check"},
        {&NOTICE_BATV_DENIED, NOTICE, "smtp", "[%(message-id)] BATV denied recipient %(rcptto)"},
        {&NOTICE_BATV_DELAYED_DENY, NOTICE, "smtp", "[%(message-id)] BATV delayed deny recipient %(rcptto)"},
        {&INFO_SPF_HELO_PASSED, INFO, "smtp", "[%(message-id)] SPF helo passed for %(spfdomain) with %(spfstat)"},
        {&NOTICE_SPF_HELO_DENIED, NOTICE, "smtp", "[%(message-id)] SPF helo denied for %(spfdomain)"},
        {&NOTICE_SPF_HELO_TEMPORARY_REJECT, NOTICE, "smtp",
         "[%(message-id)] SPF helo temporary reject for %(spfdomain) \"%(error)\""},
        {&NOTICE_SPF_HELO_PERMANENT_REJECT, NOTICE, "smtp",
         "[%(message-id)] SPF helo permanent reject for %(spfdomain) \"%(error)\""},
        {&INFO_SPF_MAILFROM_PASSED, INFO, "smtp",
         "[%(message-id)] SPF mailfrom passed for <%(mailfrom)> with %(spfstat)"},
        {&NOTICE_SPF_MAILFROM_DENIED, NOTICE, "smtp", "[%(message-id)] SPF mailfrom denied for <%(mailfrom)>"},
        {&NOTICE_SPF_MAILFROM_TEMPORARY_REJECT, NOTICE, "smtp",
         "[%(message-id)] SPF mailfrom temporary reject for <%(mailfrom)> \"%(error)\""},
        {&NOTICE_SPF_MAILFROM_PERMANENT_REJECT, NOTICE, "smtp",
         "[%(message-id)] SPF mailfrom permanent reject for <%(mailfrom)> \"%(error)\""},
        {&NOTICE_SPF_RESULT, NOTICE, "smtp",
         "[%(message-id)] SPF check of <%(mailfrom)> from %(peer-ip) returns %(spfstat) for %(spfdomain)"},
        {&NOTICE_CHECK_MAILFROM_PERMANENT_REJECT, NOTICE, "smtp",
         "[%(message-id)] Invalid mailfrom <%(mailfrom)> permanent error \"%(message)\""},
        {&NOTICE_CHECK_MAILFROM_TEMPORARY_REJECT, NOTICE, "smtp",
         "[%(message-id)] Invalid mailfrom <%(mailfrom)> temporary error \"%(message)\""},
        {&NOTICE_CHECK_RCPTTO_PERMANENT_REJECT, NOTICE, "smtp",
         "[%(message-id)] Invalid recipient <%(rcptto)> from <%(mailfrom)> permanent error \"%(message)\""},
        {&NOTICE_CHECK_RCPTTO_TEMPORARY_REJECT, NOTICE, "smtp",
         "[%(message-id)] Invalid recipient <%(rcptto)> from <%(mailfrom)> temporary error \"%(message)\""},
        {&NOTICE_TLS_NOT_ENCRYPTED, NOTICE, "smtp",
         "[%(message-id)] TLS encryption required from <%(mailfrom)> to <%(rcptto)>"},
        {&NOTICE_TLS_VERIFICATION_FAILED, NOTICE, "smtp",
         "[%(message-id)] TLS certificate verification failed from <%(mailfrom)> to <%(rcptto)> error \"%(message)\""},
        {&NOTICE_AUTH_FAILED, NOTICE, "smtp",
         "[%(connection-id)]   Authentication failed for %(authcid) reason \"%(message)\""},
        {&NOTICE_BLACKLIST_IP, NOTICE, "smtp",
         "[%(message-id)] Blacklist rejected ip %(peer-ip) for mail to <%(rcptto)>"},
        {&NOTICE_BLACKLIST_MAILFROM, NOTICE, "smtp",
         "[%(message-id)] Blacklist rejected mailfrom <%(mailfrom)> by %(peer-ip) for mail to <%(rcptto)>"},
        {&NOTICE_DNSBL_REJECT, NOTICE, "smtp",
         "[%(connection-id)]   Dns blacklist rejected %(peer-ip) with score %(score) in zones %(zones)"},
        {&NOTICE_INVALID_RECIPIENT, NOTICE, "smtp", "[%(message-id)] Invalid recipient <%(rcptto)> from <%(mailfrom)>"},
        {&NOTICE_ARBITER_SCAN, NOTICE, "arbiter",
         "[%(message-id)] Scanned from <%(mailfrom)> to <%(rcptto)> by %(peer) as %(type) svid %(sorvane-id)"},
        {&NOTICE_ARBITER_RESCAN, NOTICE, "arbiter",
         "[%(message-id)] Re-scanned from <%(mailfrom)> to <%(rcptto)> by %(peer) as %(type) svid %(sorvane-id)"},
        {&NOTICE_ARBITER_ACTION, NOTICE, "arbiter",
         "[%(message-id)] Action %(action) to <%(rcptto)> as %(type) id %(sorvane-id)"},
        {&NOTICE_RELAY_DELIVERY, NOTICE, "relay",
         "[%(message-id)] Delivered from <%(mailfrom)> to <%(rcptto)> id %(sorvane-id) via %(pool) "
         "response \"%(message)\""},
        {&NOTICE_RELAY_DELIVERY_FAILED, NOTICE, "relay",
         "[%(message-id)] Delivery failed from <%(mailfrom)> to <%(rcptto)> id %(sorvane-id) via %(pool) "
         "error \"%(message)\""},
        {&INFO_MODULE_START, INFO, "general", "Starting Sorvane module #%(sorvane-module-id)"},
        {&INFO_MODULE_SHUTDOWN, INFO, "general", "Stopping Sorvane module #%(sorvane-module-id)"},
        {&INFO_MODULE_SHUTDOWN_COMPLETE, INFO, "general", "Stopped Sorvane module #%(sorvane-module-id)"},
        {&INFO_ARBITER_START, INFO, "arbiter", "Starting arbiter (module #%(sorvane-module-id))"},
        {&INFO_ARBITER_SHUTDOWN, INFO, "arbiter", "Stopping arbiter (module #%(sorvane-module-id))"},
        {&INFO_ARBITER_SHUTDOWN_COMPLETE, INFO, "arbiter", "Shut down arbiter (module #%(sorvane-module-id))"},
        {&INFO_LDAP_START, INFO, "ldap", "Starting ldap (module #%(sorvane-module-id))"},
        {&INFO_LDAP_SHUTDOWN, INFO, "ldap", "Stopping ldap (module #%(sorvane-module-id))"},
        {&INFO_LDAP_SHUTDOWN_COMPLETE, INFO, "ldap", "Shut down ldap (module #%(sorvane-module-id))"},
        {&INFO_SMTP_START, INFO, "smtp", "Starting SMTP server (module #%(sorvane-module-id))"},
        {&INFO_SMTP_SHUTDOWN, INFO, "smtp", "Stopping SMTP server (module #%(sorvane-module-id))"},
        {&INFO_SMTP_SHUTDOWN_COMPLETE, INFO, "smtp", "Shut down SMTP server (module #%(sorvane-module-id))"},
        {&INFO_REPROCESS_START, INFO, "fridge", "Starting reprocessor (module #%(sorvane-module-id))"},
        {&INFO_REPROCESS_SHUTDOWN, INFO, "fridge", "Stopping reprocessor (module #%(sorvane-module-id))"},
        {&INFO_REPROCESS_SHUTDOWN_COMPLETE, INFO, "fridge", "Shut down reprocessor (module #%(sorvane-module-id))"},
        {&INFO_SMTPOUT_START, INFO, "relay", "Starting SMTP relay (module #%(sorvane-module-id))"},
        {&INFO_SMTPOUT_SHUTDOWN, INFO, "relay", "Stopping SMTP relay (module #%(sorvane-module-id))"},
        {&INFO_SMTPOUT_SHUTDOWN_COMPLETE, INFO, "relay", "Shut down SMTP relay (module #%(sorvane-module-id))"},
        {&INFO_VELOCITOR_START, INFO, "relay", "Starting Velocitor module (module #%(sorvane-module-id))"},
        {&INFO_VELOCITOR_SHUTDOWN, INFO, "relay", "Stopping Velocitor module (module #%(sorvane-module-id))"},
        {&INFO_VELOCITOR_SHUTDOWN_COMPLETE, INFO, "relay", "Shut down Velocitor module (module #%(sorvane-module-id))"},
        {&INFO_FRIDGE_START, INFO, "fridge", "Starting fridge"},
        {&INFO_FRIDGE_SHUTDOWN, INFO, "fridge", "Stopping fridge"},
        {&INFO_FRIDGE_SHUTDOWN_COMPLETE, INFO, "fridge", "Shut down fridge"},
        {&INFO_SNMP_START, INFO, "snmp", "Starting SNMP server (module #%(sorvane-module-id))"},
        {&INFO_SNMP_SHUTDOWN, INFO, "snmp", "Stopping SNMP server (module #%(sorvane-module-id))"},
        {&INFO_SNMP_SHUTDOWN_COMPLETE, INFO, "snmp", "Shut down SNMP server (module #%(sorvane-module-id))"},
    };
    return rows;
}


} // namespace

// Checks every catalogue entry against its row and checks that no two entries share a name.
TEST(CommonCatalogue, SeventyTwoMessagesWithLevelSectionAndText)
{
    // Asserted first so that a shortened table cannot pass the loop; the seventy-two rows match
    // the seventy-two message names the header declares.
    ASSERT_EQ(72u, catalogue().size());
    std::set<std::string> names;
    for (const Row& row : catalogue()) {
        const log::MessageName& entry = *row.entry;
        // Labels any failure below with the name of the entry being checked.
        SCOPED_TRACE(entry.info.name);
        // Every entry must come with its default; the default text itself is compared with the row
        // two checks further on.
        EXPECT_TRUE(entry.hasDefault);
        EXPECT_EQ(row.level, entry.info.level);
        EXPECT_EQ(row.section, entry.info.section.info.name);
        EXPECT_EQ(row.text, entry.defaultValue);
        // set::insert reports false in second when the name is already present, which catches two
        // entries with the same name.
        EXPECT_TRUE(names.insert(entry.info.name).second) << "name used twice";
    }
    // Spot checks of the naming rule: the level prefix is dropped and the rest is lower case
    // joined by hyphens.
    EXPECT_EQ("general-start", NOTICE_GENERAL_START.info.name);
    EXPECT_EQ("guardline-throttled-connect", NOTICE_GUARDLINE_THROTTLED_CONNECT.info.name);
    EXPECT_EQ("relay-delivery-failed", NOTICE_RELAY_DELIVERY_FAILED.info.name);
    EXPECT_EQ("spf-helo-passed", INFO_SPF_HELO_PASSED.info.name);
    EXPECT_EQ("module-start", INFO_MODULE_START.info.name);
}

// Each of the five daemon sections must default to the full range, so nothing is filtered until a
// configuration narrows it.
TEST(CommonCatalogue, FiveSectionsOverEveryLevel)
{
    const std::vector<std::pair<const log::SectionName*, const char*>> sections = {
        {&LOG_SECTION_GUARDLINE, "guardline"}, {&LOG_SECTION_ARBITER, "arbiter"}, {&LOG_SECTION_LDAP, "ldap"},
        {&LOG_SECTION_RELAY, "relay"},         {&LOG_SECTION_SNMP, "snmp"}};
    for (const auto& section : sections) {
        EXPECT_EQ(section.second, section.first->info.name);
        EXPECT_TRUE(section.first->hasDefault);
        EXPECT_EQ(log::Range(log::levels::DEBUG, log::levels::EMERGENCY), section.first->defaultValue);
    }
    // The exported range constant and the section's default are the same value, so either one can
    // be used to restore the default.
    EXPECT_EQ(LOG_SECTION_SNMP_RANGE, LOG_SECTION_SNMP.defaultValue);
}

// Shows that a section's range filters messages by level before the text is built and sent to the
// sink.
TEST(CommonCatalogue, SectionRangeFiltersItsMessages)
{
    log::LogConfig config;
    // Both entries go into the configuration the Log is built from; only the arbiter section's
    // range is changed from its default.
    config.messages.set(INFO_ARBITER_START);
    config.messages.set(NOTICE_ARBITER_SCAN);
    // set returns a reference, and assigning to it narrows arbiter to NOTICE through EMERGENCY.
    config.sections.set(LOG_SECTION_ARBITER) = log::Range(NOTICE, log::levels::EMERGENCY);
    RecordingSink sink;
    log::Log log(sink, config.messages, config.sections);
    // Bound on the Log rather than per call, so every entry logged through it can use
    // %(sorvane-module-id).
    log.bindings().set(VAR_GENERAL_SVMODULEID, "3");

    // INFO is below the NOTICE floor, so the entry is dropped. The sink accepts every level, so
    // the section range is what removes it.
    log.log(INFO_ARBITER_START, base::Bindings());
    EXPECT_TRUE(sink.lines.empty());

    // Per-call bindings supply the scan text's six placeholders; together with the Log's own
    // bindings they make up every value the text can use.
    base::Bindings bindings;
    bindings.set("message-id", "M1");
    bindings.set("mailfrom", "a@example.org");
    bindings.set("rcptto", "b@example.net");
    bindings.set("peer", "mx.example.org [192.0.2.1]");
    bindings.set(VAR_ARBITER_TYPE, "Spam");
    bindings.set(VAR_ARBITER_SVID, "0011");
    log.log(NOTICE_ARBITER_SCAN, bindings);
    ASSERT_EQ(1u, sink.lines.size());
    // Each %(name) is replaced by its value: "[%(message-id)]" becomes "[M1]" and "%(type) svid
    // %(sorvane-id)" becomes "Spam svid 0011".
    EXPECT_EQ("[M1] Scanned from <a@example.org> to <b@example.net> by mx.example.org [192.0.2.1] as Spam "
              "svid 0011",
              sink.lines[0]);
}

// Shows the module id bound once on the Log reaching a module message, and a fridge message that
// takes no placeholder.
TEST(CommonCatalogue, ModuleMessagesTakeTheGenerationsNumber)
{
    // A default configuration, with no messages set, still logs both entries through their default
    // texts at the full section ranges.
    log::LogConfig config;
    RecordingSink sink;
    log::Log log(sink, config.messages, config.sections);
    log.bindings().set(VAR_GENERAL_SVMODULEID, "2");
    log.log(INFO_SNMP_START, base::Bindings());
    // The fridge text has no placeholder, so it comes out unchanged even though a module id is
    // bound.
    log.log(INFO_FRIDGE_SHUTDOWN, base::Bindings());
    // The extra parentheses keep the comma in the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{"Starting SNMP server (module #2)", "Stopping fridge"}), sink.lines);
}
