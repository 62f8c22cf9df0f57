/*
 * Turns what the arbiter sees of a mail into management counters. onReceive and onScan each add
 * one mail, the envelope's recipient count and its byte size, onReceive to the inbound service's
 * totals and onScan to that service's per-type totals. onThaw lowers the fridge gauges by the
 * recipients that reprocessing let go. Only when all of them are gone does it also take off the
 * mail and its bytes and update the longest stay.
 */
#include "arbiter/ArbiterMonitor.h"

#include "arbiter/AddressOrder.h"
#include "libbase/MailType.h"
#include "libbase/Timestamp.h"
#include "libsmtp/SmtpEnvelope.h"
#include "mgmt/Fridge.h"
#include "mgmt/FridgeRecord.h"
#include "mgmt/MailTypeInfo.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "mgmt/SmtpServiceInfo.h"

#include <cstdint>
#include <set>

namespace tamrix {
namespace sorvane {
namespace arbiter {

namespace {

std::uint64_t messageBytes(const smtp::SmtpEnvelope& envelope)
{
    // A size of zero or below counts as 0 bytes instead of being cast to a huge unsigned value.
    return envelope.messageSize > 0 ? static_cast<std::uint64_t>(envelope.messageSize) : 0;
}

} // namespace

ArbiterMonitor::ArbiterMonitor(mgmt::MgmtModule& mgmt) : m_mgmt(mgmt)
{}

void ArbiterMonitor::onReceive(const smtp::SmtpEnvelope& envelope)
{
    // The service record is found by the envelope's local address.
    const base::SharedPtr<mgmt::SmtpServiceInRecord> service = m_mgmt.getServiceIn(envelope.local);
    if (service.empty())
        return;
    const base::SharedPtr<mgmt::SmtpServiceInfo> info = service->smtpInfo();
    info->mails.increment(1);
    info->recipients.increment(envelope.recipients.size());
    info->bytes.increment(messageBytes(envelope));
}

void ArbiterMonitor::onScan(const smtp::SmtpEnvelope& envelope, const base::MailType& type)
{
    const base::SharedPtr<mgmt::SmtpServiceInRecord> service = m_mgmt.getServiceIn(envelope.local);
    if (service.empty())
        return;
    const base::SharedPtr<mgmt::MailTypeInfo> info = service->mailType(type);
    info->mails.increment(1);
    info->recipients.increment(envelope.recipients.size());
    info->bytes.increment(messageBytes(envelope));
}

void ArbiterMonitor::onThaw(const smtp::SmtpEnvelope& before, const smtp::SmtpEnvelope& after,
                            const base::Timestamp& now)
{
    // A recipient counts as released when it has no equal under AddressOrder in after. For
    // example, before {a,b,c} and after {b} give count 3 and released 2, so only the recipient
    // gauge drops, by 2, and the mail stays counted.
    const std::set<net::EmailAddress, AddressOrder> left(after.recipients.begin(), after.recipients.end());
    std::uint64_t count = 0;
    std::uint64_t released = 0;
    for (const net::EmailAddress& recipient : before.recipients) {
        ++count;
        if (left.find(recipient) == left.end())
            ++released;
    }
    const base::SharedPtr<mgmt::FridgeRecord> record = m_mgmt.getFridge();
    if (record.empty())
        return;
    const base::SharedPtr<mgmt::Fridge> fridge = record->info();
    fridge->recipients.decrement(released);
    // The mail and its bytes leave the gauges only once no recipient is left.
    if (released < count)
        return;
    fridge->mails.decrement(1);
    fridge->bytes.decrement(messageBytes(before));
    // The stay is whole seconds since receipt, with a negative difference taken as 0.
    const double stay = now - before.received;
    const std::uint64_t seconds = stay > 0 ? static_cast<std::uint64_t>(stay) : 0;
    // freezeTime is kept as a maximum, raised by adding the difference. For example, 40 recorded
    // and a stay of 100 add 60.
    if (fridge->freezeTime.value() < seconds)
        fridge->freezeTime.increment(seconds - fridge->freezeTime.value());
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
