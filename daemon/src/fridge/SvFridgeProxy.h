// The fridge module's proxy: freezes through the fridge engine and, with
// snmpEnabled, counts every mail frozen now or found in the store at start
// (frozen total, mails, recipients and bytes frozen). A refused freeze
// reaches the caller as the engine's exception and counts nothing. Takes no
// lock: the statistics record is safe for concurrent use. An empty
// statistics record is the assertion failure "!m_record.empty()".
#pragma once

#include "fridge/FridgeProxy.h"
#include "libbase/SharedPtr.h"
#include "libfridge/FridgeListener.h"

namespace tamrix {
namespace fridge {
class Fridge;
}

namespace sorvane {
namespace mgmt {
class FridgeRecord;
}

namespace fridge {

class SvFridgeProxy : public FridgeProxy, public ::tamrix::fridge::FridgeListener {
public:
    SvFridgeProxy(::tamrix::fridge::Fridge& fridge, base::SharedPtr<mgmt::FridgeRecord> record, bool snmpEnabled);

    // FridgeProxy
    void freeze(const std::string& id, const smtp::SmtpEnvelope& envelope, const mime::Email& mail,
                const base::Timeout& freezeTime) override;
    bool counting() const override { return m_snmpEnabled; }

    // fridge::FridgeListener
    void onLoad(const smtp::SmtpEnvelope& envelope) override;

    void onFreeze(const smtp::SmtpEnvelope& envelope);

private:
    ::tamrix::fridge::Fridge& m_fridge;
    base::SharedPtr<mgmt::FridgeRecord> m_record;
    bool m_snmpEnabled;
};

} // namespace fridge
} // namespace sorvane
} // namespace tamrix
