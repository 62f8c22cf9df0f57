#include "libconfig/CatalogueValue.h"
#include "libconfig/LoggingSection.h"
#include "libconfig/QuotedString.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "liblog/Catalogue.h"
#include "liblog/LogConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

// A catalogue line's value is read after the catalogue_value is built:
// made from a temporary shim, it read a dead object at every <messages>
// or <sections> line.
static_assert(!std::is_constructible<cfg::catalogue_value, cfg::quoted_string, std::function<void()>>::value,
              "a catalogue_value must not keep a temporary value shim");

namespace messages_test {

// One message logged at two levels has one name: "spf-helo-passed" and
// "spf-mailfrom-passed" each name two entries.
TAMRIX_LOG_SECTION(LOG_SECTION_SMTP);
TAMRIX_LOG_MESSAGE(DEBUG_SPF_HELO_PASSED, LOG_SECTION_SMTP, log::levels::DEBUG,
                   "[%(message-id)] SPF helo passed for %(spfdomain) with %(spfstat)");
TAMRIX_LOG_MESSAGE(INFO_SPF_HELO_PASSED, LOG_SECTION_SMTP, log::levels::INFO,
                   "[%(message-id)] SPF helo passed for %(spfdomain) with %(spfstat)");
TAMRIX_LOG_MESSAGE(DEBUG_SPF_MAILFROM_PASSED, LOG_SECTION_SMTP, log::levels::DEBUG,
                   "[%(message-id)] SPF mailfrom passed for <%(mailfrom)> with %(spfstat)");
TAMRIX_LOG_MESSAGE(INFO_SPF_MAILFROM_PASSED, LOG_SECTION_SMTP, log::levels::INFO,
                   "[%(message-id)] SPF mailfrom passed for <%(mailfrom)> with %(spfstat)");

} // namespace messages_test

TEST(MessagesSection, NameOfTwoEntriesSetsBoth)
{
    using namespace messages_test;
    ASSERT_EQ("spf-helo-passed", DEBUG_SPF_HELO_PASSED.info.name);
    ASSERT_EQ("spf-helo-passed", INFO_SPF_HELO_PASSED.info.name);

    log::LogConfig config;
    config.sections.set(LOG_SECTION_SMTP);
    for (const log::MessageName* entry :
         {&DEBUG_SPF_HELO_PASSED, &INFO_SPF_HELO_PASSED, &DEBUG_SPF_MAILFROM_PASSED, &INFO_SPF_MAILFROM_PASSED})
        config.messages.set(*entry);

    const std::string text = "<logging>\n"
                             "<messages>\n"
                             "  spf-helo-passed \"helo %(spfdomain) ok\"\n"
                             "  SPF-MAILFROM-PASSED \"first\"\n"
                             "  spf-mailfrom-passed \"from <%(mailfrom)> ok\"\n"
                             "</messages>\n"
                             "</logging>\n";
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    stream >> cfg::logging_section(config, log::SyslogConfig());

    EXPECT_EQ("helo %(spfdomain) ok", config.messages.get(DEBUG_SPF_HELO_PASSED));
    EXPECT_EQ("helo %(spfdomain) ok", config.messages.get(INFO_SPF_HELO_PASSED));
    EXPECT_EQ("from <%(mailfrom)> ok", config.messages.get(DEBUG_SPF_MAILFROM_PASSED));
    EXPECT_EQ("from <%(mailfrom)> ok", config.messages.get(INFO_SPF_MAILFROM_PASSED));
    // Level and section stay those of each entry.
    EXPECT_EQ(log::levels::DEBUG, DEBUG_SPF_HELO_PASSED.info.level);
    EXPECT_EQ(log::levels::INFO, INFO_SPF_HELO_PASSED.info.level);

    // A copy made for a generation keeps both entries apart from the original.
    log::LogConfig copy(config);
    copy.messages.set("spf-helo-passed", "changed");
    EXPECT_EQ("changed", copy.messages.get(INFO_SPF_HELO_PASSED));
    EXPECT_EQ("changed", copy.messages.get(DEBUG_SPF_HELO_PASSED));
    EXPECT_EQ("helo %(spfdomain) ok", config.messages.get(DEBUG_SPF_HELO_PASSED));
}
