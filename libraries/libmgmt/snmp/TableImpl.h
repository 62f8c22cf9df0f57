// A monitor map published as a read-only SNMP table. Given the monitor,
// the map's variable and the row converter; produces one row per map
// entry, indexed by a row number (an Unsigned32), so a key never reaches
// an object id. The numbers come from a RowNumbers that the table may share
// with the tables built before and after it over the same map: a key keeps
// the number it has there, the other keys present when the agent attaches
// the table are numbered next in key order, later keys as they come.
// Column 1 is the row number, the converter's columns follow from column 2.
// An unknown row, or one whose key has just left the map, is
// data::NoSuchInstance; every write is data::NotWritable; a removed key the
// table never numbered is the assertion "invalid mgmt map key".
//
// Locking, in this order: the variable's lock (held while a row is read,
// and by the daemon while it changes the map), the map's listener mutex,
// m_rowMutex (the rows this table's agent knows), then the mutex of the
// RowNumbers. The agent is told of rows after m_rowMutex is released.
#pragma once

#include "libbase/SharedPtr.h"
#include "libdebug/Assert.h"
#include "libmgmt/Map.h"
#include "libmgmt/MapListener.h"
#include "libmgmt/Monitor.h"
#include "libmgmt/Variable.h"
#include "libmgmt/snmp/RowConverter.h"
#include "libmgmt/snmp/RowNumbers.h"
#include "libsnmp/data/Error.h"
#include "libsnmp/data/Value.h"
#include "libsnmp/table/Table.h"
#include "libthread/ScopedLock.h"
#include "libthread/SharedMutex.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace tamrix {
namespace mgmt {
namespace snmp {
namespace impl {

template <class K, class V>
class Table : public tamrix::snmp::table::Table, public MapListener<K> {
public:
    using Entry = std::pair<const K, V>;
    using Converter = RowConverter<Entry>;
    using MapValue = Map<K, V>;
    using Index = std::vector<tamrix::snmp::data::Value>;

    // Without numbers of its own to continue, the table starts from row 1.
    Table(Monitor& monitor, const Variable<MapValue>& variable, base::SharedPtr<Converter> converter,
          base::SharedPtr<RowNumbers<K>> numbers = base::make_shared<RowNumbers<K>>())
        : m_monitor(monitor), m_variable(variable), m_converter(std::move(converter)), m_numbers(std::move(numbers))
    {
    }

    ~Table() override
    {
        try {
            MapValue& map = m_monitor.set(m_variable);
            thread::ScopedLock<const void*> lock(m_monitor.mutex, static_cast<const void*>(&m_variable));
            map.removeListener(base::fake_shared(static_cast<MapListener<K>&>(*this)));
        } catch (...) {
            // A destructor cannot report it; the map keeps no owning pointer.
        }
    }

    // snmp::table::Notifier: the map replays its keys and then reports
    // every change, all under one holding of the variable's lock, so no
    // key falls between the two. Keys that left the map while no table
    // followed it give their numbers up first.
    void onSetListener(base::SharedPtr<tamrix::snmp::table::Listener>) override
    {
        MapValue& map = m_monitor.set(m_variable);
        thread::ScopedLock<const void*> lock(m_monitor.mutex, static_cast<const void*>(&m_variable));
        m_numbers->retain([&map](const K& key) { return map.entries().count(key) != 0; });
        map.addListener(base::fake_shared(static_cast<MapListener<K>&>(*this)));
    }

    // snmp::table::Table
    std::vector<tamrix::snmp::data::ValueType> indexTypes() const override
    {
        return {tamrix::snmp::data::VALUE_UNSIGNED32};
    }

    std::vector<tamrix::snmp::data::ValueType> columnTypes() const override
    {
        std::vector<tamrix::snmp::data::ValueType> types = m_converter->columns();
        types.insert(types.begin(), tamrix::snmp::data::VALUE_UNSIGNED32);
        return types;
    }

    std::vector<tamrix::snmp::data::Value> get(const Index& index,
                                               const tamrix::snmp::table::Columns& columns) const override
    {
        const K key = findKey(index);
        const MapValue& map = m_monitor.get(m_variable);
        thread::ScopedLock<const void*> lock(m_monitor.mutex, static_cast<const void*>(&m_variable));
        const typename MapValue::Entries::const_iterator found = map.entries().find(key);
        if (found == map.entries().end())
            throw tamrix::snmp::data::NoSuchInstance(__FILE__, __LINE__);
        typename Converter::Columns shifted;
        for (unsigned c = 1; c < 32; ++c)
            if (columns.isSet(c))
                shifted.set(c - 1);
        std::vector<tamrix::snmp::data::Value> values = m_converter->convert(*found, shifted);
        values.insert(values.begin(), columns.isSet(0) ? index.front() : tamrix::snmp::data::Value());
        return values;
    }

    base::SharedPtr<tamrix::snmp::object::Assignment> set(const Index&, const tamrix::snmp::table::Columns&,
                                                          const std::vector<tamrix::snmp::data::Value>&) override
    {
        throw tamrix::snmp::data::NotWritable(__FILE__, __LINE__);
    }

    // MapListener
    void onInsert(const K& key) override { notifyCreate(insertKey(key)); }
    void onErase(const K& key) override { notifyDrop(eraseKey(key)); }

    Index insertKey(const K& key)
    {
        HoldRows hold(m_rowMutex, thread::LOCK_EXCLUSIVE);
        TAMRIX_ASSERT(m_keys.count(key) == 0);
        const Index index{
            tamrix::snmp::data::Value::make<tamrix::snmp::data::VALUE_UNSIGNED32>(unsigned(m_numbers->number(key)))};
        // The numbers give a row to one key at a time, and every table
        // sharing them drops a key in the same notice that releases it.
        TAMRIX_EXPECT(m_rows.insert(std::make_pair(index, key)).second);
        m_keys.insert(std::make_pair(key, index));
        return index;
    }

    Index eraseKey(const K& key)
    {
        HoldRows hold(m_rowMutex, thread::LOCK_EXCLUSIVE);
        const typename Keys::iterator found = m_keys.find(key);
        if (found == m_keys.end())
            TAMRIX_FAIL("invalid mgmt map key");
        const Index index = found->second;
        m_rows.erase(index);
        m_keys.erase(found);
        m_numbers->release(key);
        return index;
    }

    K findKey(const Index& index) const
    {
        HoldRows hold(m_rowMutex, thread::LOCK_SHARED);
        const typename Rows::const_iterator found = m_rows.find(index);
        if (found == m_rows.end())
            throw tamrix::snmp::data::NoSuchInstance(__FILE__, __LINE__);
        return found->second;
    }

protected:
    // Where numbering goes on; only tests move it (to reach the wrap).
    void setNextRow(uint32_t row) { m_numbers->setNext(row); }

private:
    class HoldRows {
    public:
        HoldRows(thread::SharedMutex& mutex, thread::LockMode mode) : m_mutex(mutex) { m_mutex.lock(mode); }
        ~HoldRows()
        {
            try {
                m_mutex.unlock();
            } catch (...) {
                // A destructor cannot report it.
            }
        }
        HoldRows(const HoldRows&) = delete;
        HoldRows& operator=(const HoldRows&) = delete;

    private:
        thread::SharedMutex& m_mutex;
    };

    using Rows = std::map<Index, K>;
    // Each closed connection drops its row: found by key, not by a walk
    // over the open ones.
    using Keys = std::map<K, Index>;

    Monitor& m_monitor;
    const Variable<MapValue>& m_variable;
    base::SharedPtr<Converter> m_converter;
    base::SharedPtr<RowNumbers<K>> m_numbers;
    Rows m_rows; // guarded by m_rowMutex
    Keys m_keys; // guarded by m_rowMutex; the inverse of m_rows
    mutable thread::SharedMutex m_rowMutex;
};

} // namespace impl
} // namespace snmp
} // namespace mgmt
} // namespace tamrix
