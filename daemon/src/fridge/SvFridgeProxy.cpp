/*
 * Freezes through the engine and counts only afterwards, so a freeze that throws counts nothing.
 * onLoad, for mails the engine finds in the store, shares the same counting. Each counted mail
 * adds one to frozen and mails, its recipient count to recipients, and its message size to bytes
 * in the record's info object.
 */
#include "fridge/SvFridgeProxy.h"

#include "libdebug/Assert.h"
#include "libfridge/Fridge.h"
#include "libmime/Email.h"
#include "libsmtp/SmtpEnvelope.h"
#include "mgmt/FridgeRecord.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace fridge {

SvFridgeProxy::SvFridgeProxy(::tamrix::fridge::Fridge& fridge, base::SharedPtr<mgmt::FridgeRecord> record,
                             bool snmpEnabled)
    : m_fridge(fridge), m_record(record), m_snmpEnabled(snmpEnabled)
{
    // onFreeze dereferences the record without a check, so an empty one is refused at construction
    // even when counting is off.
    TAMRIX_ASSERT(!m_record.empty());
}

void SvFridgeProxy::freeze(const std::string& id, const smtp::SmtpEnvelope& envelope, const mime::Email& mail,
                           const base::Timeout& freezeTime)
{
    // The mail's raw device is what the engine stores.
    m_fridge.freeze(id, envelope, mail.rawDevice(), freezeTime);
    onFreeze(envelope);
}

void SvFridgeProxy::onLoad(const smtp::SmtpEnvelope& envelope)
{
    onFreeze(envelope);
}

void SvFridgeProxy::onFreeze(const smtp::SmtpEnvelope& envelope)
{
    if (!m_snmpEnabled)
        return;
    base::SharedPtr<mgmt::Fridge> info = m_record->info();
    info->frozen.increment(1);
    info->mails.increment(1);
    info->recipients.increment(envelope.recipients.size());
    // A size of zero or less adds 0, so a negative size cannot wrap to a huge unsigned value; a
    // size of 1000 adds 1000.
    info->bytes.increment(envelope.messageSize > 0 ? static_cast<std::uint64_t>(envelope.messageSize) : 0);
}

} // namespace fridge
} // namespace sorvane
} // namespace tamrix
