/*
 * Checks BATV tags at RCPT. validate() tests the tag's structure, key index, truncated HMAC and
 * day window. recipient() strips a valid tag in place, lets non-bounces pass, and for untagged
 * bounces asks the policy query. An enforced policy is refused at once, or is deferred through
 * m_pendingReject and m_pendingRecipient to data(); mailfrom() and reset() clear that deferral.
 */
#include "smtpin/BatvCheck.h"

#include "common/Logging.h"
#include "libbase/Ascii.h"
#include "libbase/Timestamp.h"
#include "libcodec/Hmac.h"
#include "libcodec/Sha1Digest.h"
#include "libdebug/Exception.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpVariables.h"
#include "policy/BatvPolicyQuery.h"
#include "smtpin/BatvSettings.h"
#include "smtpin/SmtpMessages.h"

#include <cstdio>
#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpin {

TAMRIX_LOG_MESSAGE(WARNING_BATV_CHECK_ERROR, smtp::logging::LOG_SECTION_SMTP, log::levels::WARNING,
                   "BATV check via %(" + common::VAR_SMTP_QUERY_SOURCE + ") failed \"%(" +
                       smtp::variables::VAR_SMTP_MESSAGE + ")\"");

namespace {

// A tag is valid from its day on for this many days; older ones (the
// 365 days before) are expired. Days count modulo 1000.
const int BATV_DAY_CYCLE = 1000;
const int BATV_EXPIRED_DAYS = 365;

// The digits as a number, or -1 when one is no decimal digit.
int batvDigits(const std::string& text)
{
    int value = 0;
    for (char c : text) {
        if (!base::ascii::isDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

BatvCheck::BatvCheck(const BatvSettings& settings, base::SharedPtr<policy::BatvPolicyQuery> query)
    : m_settings(settings), m_query(std::move(query)), m_pendingReject(false)
{
}

BatvCheck::~BatvCheck() = default;

bool BatvCheck::validate(const net::EmailAddress& address) const
{
    return validate(address, base::Timestamp::now().seconds());
}

bool BatvCheck::validate(const net::EmailAddress& address, double now) const
{
    const std::string text = base::ascii::lowercase(address.toString());
    // Works on the lowercased address, so "PRVS=" is accepted; it needs more than the 16 tag
    // characters, '=' at index 15 and the "prvs=" prefix.
    if (text.size() <= TAG_LENGTH || text[TAG_LENGTH - 1] != '=' || text.compare(0, 5, "prvs=") != 0)
        return false;
    // Layout: index 5 is the key digit, 6 to 8 the day, 9 to 14 the hash, and everything from 16
    // on is the untagged address.
    const std::string keyNumber = text.substr(5, 1);
    const std::string day = text.substr(6, 3);
    const std::string hash = text.substr(9, 6);
    const std::string untagged = text.substr(TAG_LENGTH);
    const int key = batvDigits(keyNumber);
    // A single digit selects the key, so only keys 0 to 9 can ever be named.
    if (key < 0 || static_cast<std::size_t>(key) >= m_settings.keys.size())
        return false;
    codec::Sha1Digest sha1;
    codec::Hmac hmac(sha1, m_settings.keys[static_cast<std::size_t>(key)]);
    hmac.reset();
    // The MAC covers the key digit, the day and the untagged address, all in lower case.
    const std::string signedText = keyNumber + day + untagged;
    hmac.consume(signedText.data(), signedText.size());
    unsigned char value[64];
    hmac.finish(value, sizeof value);
    char expected[7];
    // The first three MAC bytes as six lowercase hex digits, matching the lowercased tag hash.
    std::snprintf(expected, sizeof expected, "%02x%02x%02x", value[0], value[1], value[2]);
    if (hash != expected)
        return false;
    const int d = batvDigits(day);
    // The day's digits are checked only after the hash matched.
    if (d < 0)
        return false;
    // Whole days since 1970, truncating any fraction of a second.
    const std::int32_t today = static_cast<std::int32_t>(static_cast<std::int64_t>(now) / 86400);
    // With today % 1000 = 500: day 500 gives 999 and is valid; day 134 (500 + 634, wrapped) gives
    // 365 and is still valid; day 499 gives 0 and is expired.
    return (today % BATV_DAY_CYCLE + BATV_DAY_CYCLE - 1 - d) % BATV_DAY_CYCLE >= BATV_EXPIRED_DAYS;
}

unsigned int BatvCheck::mailfrom(smtp::SmtpResponse&, const net::EmailAddress&, const Parameters&)
{
    m_pendingReject = false;
    return 0;
}

bool BatvCheck::isBounce() const
{
    const net::EmailAddress& sender = envelope()->mailfrom;
    // A null sender, or a lowercased local part listed as a bounce sender.
    return sender.empty() || m_settings.bounceSenders.count(base::ascii::lowercase(sender.localpart())) != 0;
}

unsigned int BatvCheck::recipient(smtp::SmtpResponse& response, net::EmailAddress& address, const Parameters&)
{
    if (validate(address)) {
        // The tag was the start of the local part, so dropping 16 characters leaves the plain
        // local part; the engine's address is changed in place.
        address.setLocalpart(address.localpart().substr(TAG_LENGTH));
        return 0;
    }
    // Untagged mail from ordinary senders is not this check's concern.
    if (!isBounce())
        return 0;
    try {
        const smtp::SmtpEnvelope& session = *envelope();
        // The policy is asked about the check address, the sender and the recipient; only
        // BATV_OPTIONAL lets the recipient pass.
        if (m_query->getBatvPolicy(session.peerForChecks().ip(), session.mailfrom, address) ==
            policy::BATV_OPTIONAL)
            return 0;
    } catch (...) {
        base::Bindings own;
        own.set(common::VAR_SMTP_QUERY_SOURCE, m_query->source());
        own.set(smtp::variables::VAR_SMTP_MESSAGE, debug::what());
        log().log(WARNING_BATV_CHECK_ERROR, logBindings(own));
        setReply(response, smtp::SMTP_MSG_LOCAL_ERROR);
        return 1;
    }
    if (m_settings.delayReject) {
        // Accepted for now; a later offending recipient overwrites the one remembered for DATA.
        m_pendingReject = true;
        m_pendingRecipient = address;
        return 0;
    }
    recordError(mgmt::REASON_BATV, "RCPT");
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_RCPTTO, address.toString());
    log().log(common::NOTICE_BATV_DENIED, logBindings(own));
    setReply(response, SMTP_MSG_BATV_DENIED);
    return 1;
}

unsigned int BatvCheck::data(smtp::SmtpResponse& response)
{
    // Nothing pending, or delay turned off, lets DATA pass.
    if (!m_settings.delayReject || !m_pendingReject)
        return 0;
    recordError(mgmt::REASON_BATV, "DATA");
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_RCPTTO, m_pendingRecipient.toString());
    log().log(common::NOTICE_BATV_DELAYED_DENY, logBindings(own));
    // The recipient is bound into the reply, which names it.
    response.bindings().set(smtp::variables::VAR_SMTP_RCPTTO, m_pendingRecipient.toString());
    setReply(response, SMTP_MSG_BATV_DELAYED_DENY);
    return 1;
}

unsigned int BatvCheck::reset(smtp::SmtpResponse&)
{
    // RSET drops any deferred refusal, like a new MAIL does.
    m_pendingReject = false;
    return 0;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
