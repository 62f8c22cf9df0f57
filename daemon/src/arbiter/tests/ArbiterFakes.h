// Stand-ins for the arbiter's neighbours in its tests: a scan adapter whose
// answers the test scripts (mail types per recipient, ids, virus name, a
// scan failure) and which records the calls made to it, and a freezing
// store that records what it was given and can refuse.
#pragma once

#include "arbiter/AddressOrder.h"
#include "fridge/FridgeProxy.h"
#include "libbase/MailType.h"
#include "libdebug/Exception.h"
#include "libmime/Email.h"
#include "libnet/EmailAddress.h"
#include "libsmtp/SmtpEnvelope.h"
#include "sdk/SdkProxy.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {
namespace test {

// Each per-recipient answer falls back to the global one (type, id, detail) when the recipient has
// no scripted entry, but only after getFeatures has confirmed that the recipient was added.
class FakeSdkProxy : public sdk::SdkProxy {
public:
    // The id is emptied only in scan-result mode; otherwise a scripted id survives clear() and
    // every mail reports it.
    void clear() override
    {
        calls.push_back("clear");
        m_recipients.clear();
        m_freezeId.clear();
        if (!scanResultId.empty())
            id.clear();
    }
    void addRecipient(const net::EmailAddress& recipient, const policy::Features& features) override
    {
        calls.push_back("addRecipient " + recipient.toString());
        m_recipients[recipient] = features;
    }
    bool hasRecipient(const net::EmailAddress& recipient) override
    {
        return m_recipients.count(recipient) != 0;
    }
    // Throws for a recipient that was never added, which is how the per-recipient getters below
    // fail for unknown addresses.
    policy::Features getFeatures(const net::EmailAddress& recipient) const override
    {
        const auto found = m_recipients.find(recipient);
        if (found == m_recipients.end())
            throw debug::Exception("SDK proxy: no features added for <" + recipient.toString() + ">",
                                   __FILE__, __LINE__);
        return found->second;
    }
    void setFreezeId(const std::string& freezeId) override
    {
        calls.push_back("setFreezeId " + freezeId);
        m_freezeId = freezeId;
    }
    void scan(const smtp::SmtpEnvelope&, io::DiskFile&) override { scanned("file"); }
    void scan(const smtp::SmtpEnvelope&, const void*, unsigned long) override { scanned("buffer"); }
    // Until setFreezeId is called, or after clear(), the id falls back to assignedId.
    std::string freezeId() const override { return m_freezeId.empty() ? assignedId : m_freezeId; }
    std::string scanId() const override { return "pfx/" + freezeId(); }
    std::string sorvaneId() const override { return id; }
    std::string sorvaneId(const net::EmailAddress& recipient) const override
    {
        getFeatures(recipient);
        const auto found = ids.find(recipient);
        return found != ids.end() ? found->second : id;
    }
    std::string detail() const override { return detailCode; }
    std::string detail(const net::EmailAddress& recipient) const override
    {
        getFeatures(recipient);
        const auto found = details.find(recipient);
        return found != details.end() ? found->second : detailCode;
    }
    base::MailType mailType() const override { return type; }
    base::MailType mailType(const net::EmailAddress& recipient) const override
    {
        getFeatures(recipient);
        const auto found = types.find(recipient);
        return found != types.end() ? found->second : type;
    }
    std::string mailingId() const override { return "mailing-1"; }
    std::string virusName() const override { return virus; }
    // The reason is recorded as its number, so a record reads like "nocInsert 7 sender differs".
    void nocInsert(sdkbase::types::FreezingReason reason, const std::string& text) const override
    {
        calls.push_back("nocInsert " + std::to_string(reason) + " " + text);
    }
    void nocRemove() const override { calls.push_back("nocRemove"); }

    // The script.
    base::MailType type = base::MailType(base::mailtypes::MAJOR_CLEAN, base::mailtypes::MINOR_NORMAL);
    std::map<net::EmailAddress, base::MailType, AddressOrder> types;
    std::string id = "U/0-0/0-0";
    std::map<net::EmailAddress, std::string, AddressOrder> ids;
    std::string detailCode;
    std::map<net::EmailAddress, std::string, AddressOrder> details;
    std::string virus;
    std::string assignedId = "F1";
    // Non-empty: scan() throws this text.
    std::string scanError;
    // Non-empty: the id is the scan's result, as with the real adapter:
    // clear() empties it and scan() sets it to this text.
    std::string scanResultId;

    // Mutable so that the const methods nocInsert and nocRemove can record as well.
    mutable std::vector<std::string> calls;

private:
    // The call is recorded before a scripted failure is thrown, so a failing scan still appears in
    // calls, and a thrown scan leaves the id unchanged.
    void scanned(const char* form)
    {
        calls.push_back(std::string("scan ") + form);
        if (!scanError.empty())
            throw std::runtime_error(scanError);
        if (!scanResultId.empty())
            id = scanResultId;
    }

    // Ordered with AddressOrder, as the scripted maps are, so that lookups agree with them.
    std::map<net::EmailAddress, policy::Features, AddressOrder> m_recipients;
    std::string m_freezeId;
};

// One freeze as the store received it.
struct FrozenMail {
    std::string id;
    std::vector<std::string> recipients;
    std::string subject;
    double freezeTime;
};

// A refusal throws before anything is recorded, so mails only holds the freezes that were
// accepted; for each of those it keeps the id, the subject, the recipients as text and the freeze
// time in seconds.
class FakeFridgeProxy : public fridge::FridgeProxy {
public:
    void freeze(const std::string& id, const smtp::SmtpEnvelope& envelope, const mime::Email& mail,
                const base::Timeout& freezeTime) override
    {
        if (!refusal.empty())
            throw debug::Exception(refusal, __FILE__, __LINE__);
        FrozenMail frozen{id, {}, mail.subject(), freezeTime.seconds()};
        for (const net::EmailAddress& recipient : envelope.recipients)
            frozen.recipients.push_back(recipient.toString());
        mails.push_back(frozen);
    }

    bool counting() const override { return countingOn; }

    // Non-empty: freeze() refuses with this text.
    std::string refusal;
    bool countingOn = false;
    std::vector<FrozenMail> mails;
};

} // namespace test
} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
