// Bounce address tag validation ("prvs=" tags) at RCPT. A recipient with a
// valid tag (HMAC-SHA1 under one of the configured keys, dated today or in
// the following 634 days, compared in lower case) is rewritten to its
// untagged address, so every later check and the delivery see the plain
// one. A bounce (null sender, or a sender whose local part is a configured
// bounce sender) to an untagged recipient whose BATV policy is enforced is
// refused with 550 "Invalid bounce address", at once or, with delayed
// reject, at DATA naming the last such recipient. A malformed tag is simply
// not valid; a failing policy query refuses that recipient with 451.
//
// The pending refusal belongs to one transaction: RSET and every MAIL the
// check sees clear it (HELO/EHLO end a transaction without telling the
// listeners, so MAIL is where a new one is known to start); a repeated DATA
// in the same transaction is refused again.
#pragma once

#include "libbase/SharedPtr.h"
#include "liblog/MessageInfo.h"
#include "libnet/EmailAddress.h"
#include "smtpin/EventListener.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace policy {
class BatvPolicyQuery;
}

namespace smtpin {

struct BatvSettings;

extern const log::MessageName WARNING_BATV_CHECK_ERROR;

class BatvCheck : public EventListener {
public:
    // Length of "prvs=" K DDD HHHHHH "=", the part a valid tag loses.
    static constexpr std::size_t TAG_LENGTH = 16;

    BatvCheck(const BatvSettings& settings, base::SharedPtr<policy::BatvPolicyQuery> query);
    ~BatvCheck() override;

    // smtp::SmtpEventListener
    using smtp::SmtpEventListener::mailfrom;
    unsigned int mailfrom(smtp::SmtpResponse& response, const net::EmailAddress& sender,
                          const Parameters& parameters) override;
    using smtp::SmtpEventListener::recipient;
    unsigned int recipient(smtp::SmtpResponse& response, net::EmailAddress& address,
                           const Parameters& parameters) override;
    unsigned int data(smtp::SmtpResponse& response) override;
    unsigned int reset(smtp::SmtpResponse& response) override;

    // Whether the address carries a valid tag at the clock's time, or at
    // `now` (seconds since 1970-01-01 UTC).
    bool validate(const net::EmailAddress& address) const;
    bool validate(const net::EmailAddress& address, double now) const;

private:
    bool isBounce() const;

    const BatvSettings& m_settings;
    base::SharedPtr<policy::BatvPolicyQuery> m_query;
    bool m_pendingReject;
    net::EmailAddress m_pendingRecipient;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
