// Reading single reply lines and hiding proxy passwords, without a daemon.
#include "libantivirus/AntivirusException.h"
#include "libantivirus/ProxySettings.h"
#include "libantivirus/SavapiReply.h"

#include <gtest/gtest.h>

using namespace tamrix::antivirus;

namespace {

// parse returns the code and writes the text after the keyword and an optional colon; a space
// after the keyword stays in the text. A line too short for a code gives 350 and still overwrites
// the stale text with "".
TEST(SavapiReply, TextStartsAfterTheKeywordAndItsColon)
{
    struct Row {
        const char* line;
        const char* keyword;
        int code;
        const char* text;
    };
    const Row rows[] = {
        {"100 VDF:7.11.2", "VDF", 100, "7.11.2"},
        {"100 VDF 7.11.2", "VDF", 100, " 7.11.2"},
        {"100 VDF", "VDF", 100, ""},
        {"100 VDF:", "VDF", 100, ""},
        {"200 OK", "", 200, "OK"},
        {"200:OK", "", 200, "OK"},
        {"310 a <<< b", "", 310, "a <<< b"},
        {"20", "VDF", 350, ""},
        {"", "", 350, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        std::string text = "stale";
        EXPECT_EQ(row.code, SavapiReply::parse(row.line, row.keyword, text));
        EXPECT_EQ(row.text, text);
    }
}

// Without proxy context, only text after UPDATE_PROXY_SETTINGS is masked, from after the user's
// colon up to the last "@". An alert naming an e-mail address is left alone, and "3@" has no
// credentials to hide.
TEST(ProxySettings, MaskHidesOnlyProxyCredentials)
{
    struct Row {
        const char* text;
        bool proxyContext;
        const char* masked;
    };
    const Row rows[] = {
        {"SET UPDATE_PROXY_SETTINGS u:p@h:1", false, "SET UPDATE_PROXY_SETTINGS u:***@h:1"},
        {"SET UPDATE_PROXY_SETTINGS u:p:q@r@h:1", false, "SET UPDATE_PROXY_SETTINGS u:***@h:1"},
        {"100 UPDATE_PROXY_SETTINGS:\"u:p@h:1\"", false, "100 UPDATE_PROXY_SETTINGS:\"u:***@h:1\""},
        {"SET UPDATE_PROXY_SETTINGS h:1", false, "SET UPDATE_PROXY_SETTINGS h:1"},
        {"310 user@example.com <<< Virus", false, "310 user@example.com <<< Virus"},
        {"350 bad u:p@h:1", true, "350 bad u:***@h:1"},
        {"3@", true, "3@"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.masked, ProxySettings::mask(row.text, row.proxyContext)) << row.text;
}

} // namespace
