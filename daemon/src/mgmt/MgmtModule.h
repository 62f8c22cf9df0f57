// The daemon's one entry point to its management model, made once before
// the first generation of modules and kept until the process ends, so the
// statistics survive reconfigurations. Owns the Monitor (the SNMP MIB
// registers on it), stores the version-control ids in "productVcsId", and
// makes the records of services, connections and the fridge, and keeps the
// row numbers of the SNMP tables over its maps (so a row keeps its number
// while the daemon runs, whichever agent publishes it). Given the
// spam engine's version-control text and the daemon's own id; produces
// records, and finds the remembered service records by address (an exact
// match, else the record of the unspecified address of the same IP version
// and port, else null). A malformed version text fails the construction
// (debug::InvalidArgumentException); a failing record constructor reaches
// the caller and nothing is remembered. Safe for many threads: the service
// maps and the fridge pointer are guarded by a mutex of the module, held
// for the map operation only. Every record handed out must be gone before
// the module is destroyed.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libmgmt/Map.h"
#include "libmgmt/Monitor.h"
#include "libmgmt/Variable.h"
#include "libmgmt/snmp/RowNumbers.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"
#include "libthread/Mutex.h"
#include "mgmt/FridgeRecord.h"
#include "mgmt/SmtpConnectionRecord.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "mgmt/SmtpServiceRecord.h"

#include <map>
#include <mutex>
#include <string>

namespace tamrix {
namespace sorvane {
namespace mgmt {

class MgmtModule {
public:
    // Service records by socket address.
    template <class R>
    class ServiceMap {
    public:
        // Keeps an existing record of the address.
        void insert(const net::SocketAddress& address, const base::SharedPtr<R>& record)
        {
            m_records.insert(std::make_pair(address, record));
        }

        // The record of the address, else of the unspecified address of the
        // same IP version with the same port, else null.
        base::SharedPtr<R> lookup(const net::SocketAddress& address) const
        {
            typename Records::const_iterator found = m_records.find(address);
            if (found == m_records.end())
                found = m_records.find(
                    net::SocketAddress(net::IpAddress(address.ip().version()), address.port()));
            return found == m_records.end() ? base::SharedPtr<R>() : found->second;
        }

        void clear() { m_records.clear(); }

    private:
        using Records = std::map<net::SocketAddress, base::SharedPtr<R>>;
        Records m_records;
    };

    MgmtModule(const std::string& engineVcsText, const std::string& daemonVcsId);
    ~MgmtModule();
    MgmtModule(const MgmtModule&) = delete;
    MgmtModule& operator=(const MgmtModule&) = delete;

    base::SharedPtr<SmtpServiceInRecord> createServiceIn(const net::SocketAddress& address);
    base::SharedPtr<SmtpServiceRecord> createServiceOut(const net::SocketAddress& address);
    base::SharedPtr<SmtpConnectionRecord> createConnectionIn(const std::string& id);
    base::SharedPtr<SmtpConnectionRecord> createConnectionOut(const std::string& id);
    // Replaces the remembered fridge record.
    base::SharedPtr<FridgeRecord> createFridge();

    // Null before the first createFridge.
    base::SharedPtr<FridgeRecord> getFridge() const;
    base::SharedPtr<SmtpServiceInRecord> getServiceIn(const net::SocketAddress& address) const;
    base::SharedPtr<SmtpServiceRecord> getServiceOut(const net::SocketAddress& address) const;

    // The row numbers of the SNMP table over the map variable, made at the
    // first call; every later call for the variable shares them.
    template <class K, class V>
    base::SharedPtr<tamrix::mgmt::snmp::RowNumbers<K>>
    rowNumbers(const tamrix::mgmt::Variable<tamrix::mgmt::Map<K, V>>& variable)
    {
        using Numbers = tamrix::mgmt::snmp::RowNumbers<K>;
        std::lock_guard<thread::Mutex> guard(m_mutex);
        base::SharedPtr<base::Virtual>& held = m_rowNumbers[&variable];
        if (held.empty())
            held = base::make_shared<Numbers>();
        // The variable's type fixes the key type: what is held is a Numbers.
        return base::static_pointer_cast<Numbers>(held);
    }

    tamrix::mgmt::Monitor monitor;

private:
    ServiceMap<SmtpServiceInRecord> m_servicesIn;  // guarded by m_mutex
    ServiceMap<SmtpServiceRecord> m_servicesOut;   // guarded by m_mutex
    base::SharedPtr<FridgeRecord> m_fridge;        // guarded by m_mutex
    // By the variable's address, as the monitor knows its variables.
    std::map<const void*, base::SharedPtr<base::Virtual>> m_rowNumbers; // guarded by m_mutex
    mutable thread::Mutex m_mutex;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
