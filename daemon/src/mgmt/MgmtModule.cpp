/*
 * Implements the management module: the constructor writes the version-control ids into the
 * monitor. The create methods build records on the shared monitor, and service and fridge records
 * are remembered under m_mutex; the get methods read them back under the same mutex. Connection
 * records are built but never remembered. The destructor drops the remembered records in its body,
 * which runs before the monitor member itself is destroyed.
 */
#include "mgmt/MgmtModule.h"

#include "mgmt/Variables.h"
#include "mgmt/VcsIds.h"

#include <mutex>

namespace tamrix {
namespace sorvane {
namespace mgmt {

MgmtModule::MgmtModule(const std::string& engineVcsText, const std::string& daemonVcsId)
{
    // vcsIds may throw on malformed text, in which case nothing is stored; the locked temporary
    // holds the variable's lock only until the end of the assignment statement.
    const VcsIdMapValue ids = vcsIds(engineVcsText, daemonVcsId);
    *monitor.locked(VAR_PRODUCT_VCSID) = ids;
}

MgmtModule::~MgmtModule()
{
    // Records first, the monitor they refer to last.
    m_fridge = base::SharedPtr<FridgeRecord>();
    m_servicesOut.clear();
    m_servicesIn.clear();
}

base::SharedPtr<SmtpServiceInRecord> MgmtModule::createServiceIn(const net::SocketAddress& address)
{
    // The record is built before m_mutex is taken, so its constructor's monitor updates run
    // outside the lock and a throwing constructor leaves the map untouched.
    const base::SharedPtr<SmtpServiceInRecord> record =
        base::make_shared<SmtpServiceInRecord>(monitor, address);
    std::lock_guard<thread::Mutex> guard(m_mutex);
    // insert keeps an existing record of the same address but the new one is still returned, so
    // two records of one address can coexist; both work on the same monitor entry.
    m_servicesIn.insert(address, record);
    return record;
}

base::SharedPtr<SmtpServiceRecord> MgmtModule::createServiceOut(const net::SocketAddress& address)
{
    const base::SharedPtr<SmtpServiceRecord> record =
        base::make_shared<SmtpServiceRecord>(monitor, address, DIRECTION_OUT);
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_servicesOut.insert(address, record);
    return record;
}

base::SharedPtr<SmtpConnectionRecord> MgmtModule::createConnectionIn(const std::string& id)
{
    // Not remembered: the connection's row lives only as long as the returned pointer and its
    // copies.
    return base::make_shared<SmtpConnectionRecord>(monitor, id, DIRECTION_IN);
}

base::SharedPtr<SmtpConnectionRecord> MgmtModule::createConnectionOut(const std::string& id)
{
    return base::make_shared<SmtpConnectionRecord>(monitor, id, DIRECTION_OUT);
}

base::SharedPtr<FridgeRecord> MgmtModule::createFridge()
{
    base::SharedPtr<FridgeRecord> record = base::make_shared<FridgeRecord>(monitor);
    // Holds the replaced record so that its last reference is not dropped while m_mutex is held.
    base::SharedPtr<FridgeRecord> previous;
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        previous = m_fridge;
        m_fridge = record;
    }
    // The previous record is released outside the lock.
    return record;
}

base::SharedPtr<FridgeRecord> MgmtModule::getFridge() const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_fridge;
}

base::SharedPtr<SmtpServiceInRecord> MgmtModule::getServiceIn(const net::SocketAddress& address) const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    // Falls back to the unspecified address of the same IP version and port, so a service bound to
    // every address answers a lookup by a concrete local address; null when neither entry exists.
    return m_servicesIn.lookup(address);
}

base::SharedPtr<SmtpServiceRecord> MgmtModule::getServiceOut(const net::SocketAddress& address) const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_servicesOut.lookup(address);
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
