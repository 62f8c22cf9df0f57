// Turns the mail actions of one mail's recipients into jobs. Bound to one
// mail at a time by setMail; given each recipient's action list (with its
// placeholders filled by expand), it keeps per recipient the one action
// that ends the list (the first exclusive one, else the first final one,
// else Deliver) with the routing and copies before it, files the header
// changes so that recipients with equal changes share one copy of the
// mail, and finish() builds the jobs: deliveries first, then deletes,
// rejects, freezes and composites. Placeholder values that land in a header
// or subject are unfolded and lose every CR, LF and NUL, so a subject or
// classification text cannot add header lines downstream. Broken calling
// order is an assertion failure; an expanded address without "@" and a
// failing mail copy raise. One worker thread uses one processor.
#pragma once

#include "arbiter/AddressOrder.h"
#include "arbiter/Job.h"
#include "arbiter/JobFactory.h"
#include "arbiter/RelayOption.h"
#include "libbase/BitFlags.h"
#include "libbase/MailType.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libnet/EmailAddress.h"
#include "policy/MailAction.h"

#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>

namespace tamrix {
namespace mime {
class Email;
}
namespace smtp {
class SmtpEnvelope;
}
namespace sorvane {
namespace fridge {
class FridgeProxy;
}
namespace sdk {
class SdkProxy;
}
namespace smtpout {
class SmtpOutProxy;
}
namespace arbiter {

class MailActionProcessor {
public:
    typedef std::list<policy::MailAction> MailActions;

    MailActionProcessor(sdk::SdkProxy& sdk, smtpout::SmtpOutProxy& smtpOut, fridge::FridgeProxy& fridge,
                        const base::Timeout& freezetime, const base::BitFlags<RelayOption, 32>& relayOptions);

    // The id and the envelope are kept by address: the caller keeps both
    // alive until the jobs are built, and a new mail's id is written into
    // the same string by the scan before finish(). A non-empty id here
    // marks a thawed mail.
    void setMail(const std::string& messageId, const smtp::SmtpEnvelope& envelope,
                 base::SharedPtr<mime::Email> mail);

    std::string expand(const std::string& text, const net::EmailAddress& recipient,
                       const base::MailType& type) const;
    policy::MailAction expand(const policy::MailAction& action, const net::EmailAddress& recipient,
                              const base::MailType& type) const;
    MailActions expand(const MailActions& actions, const net::EmailAddress& recipient,
                       const base::MailType& type) const;

    void process(const net::EmailAddress& recipient, const MailActions& actions);
    // The action that ends the recipient's processed list; until finish().
    policy::MailAction getFinalMailAction(const net::EmailAddress& recipient) const;
    void finish();

    bool empty() const;
    void pop(base::SharedPtr<Job>& job);

private:
    typedef std::map<net::EmailAddress, base::SharedPtr<mime::Email>, AddressOrder> RecipientMails;

    struct ModifierListOrder {
        bool operator()(const MailActions& a, const MailActions& b) const;
    };

    void sort(MailActions& actions) const;
    void preprocess(const net::EmailAddress& recipient, MailActions& actions);
    void finishPreprocessing(RecipientMails& mails) const;
    std::string placeholderValue(char letter, const net::EmailAddress& recipient, const base::MailType& type,
                                 bool& known) const;

    sdk::SdkProxy& m_sdk;
    JobFactory m_jobFactory;
    const std::string* m_messageId;
    const smtp::SmtpEnvelope* m_envelope;
    base::SharedPtr<mime::Email> m_mail;
    bool m_thawed;
    std::map<net::EmailAddress, MailActions, AddressOrder> m_actions;
    std::map<MailActions, std::set<net::EmailAddress, AddressOrder>, ModifierListOrder> m_modifiers;
    std::deque<base::SharedPtr<Job>> m_jobs;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
