// Helpers shared by the agent's tests: hex texts and byte vectors, running
// shims over bytes, and small in-memory scalars and tables whose writes go
// through assignments that record what they did into a journal.
#pragma once

#include "libio/InputShim.h"
#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputShim.h"
#include "libio/OutputStream.h"
#include "libio/VectorDevice.h"
#include "libsnmp/data/Error.h"
#include "libsnmp/data/Value.h"
#include "libsnmp/object/Assignment.h"
#include "libsnmp/scalar/Scalar.h"
#include "libsnmp/table/Table.h"
#include "libthread/Mutex.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tamrix {
namespace snmp {
namespace test {

using Bytes = std::vector<unsigned char>;

// "30 0A ff": pairs of hex digits, blanks ignored.
inline Bytes bytes(const std::string& hex)
{
    Bytes out;
    std::string digits;
    for (char c : hex)
        if (c != ' ')
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Upper-case pairs separated by blanks.
inline std::string hex(const Bytes& data)
{
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i)
            out += ' ';
        out += DIGITS[data[i] >> 4];
        out += DIGITS[data[i] & 15];
    }
    return out;
}

// What the printer writes, as hex.
inline std::string printed(const io::output_shim& shim)
{
    Bytes out;
    {
        io::VectorDevice device(out, io::OPEN_WRITE | io::OPEN_APPEND);
        io::OutputStream stream(device);
        stream << shim;
        stream.flush();
    }
    return hex(out);
}

// Runs the parser over the bytes of the hex text; returns the number of
// bytes it consumed.
inline std::int64_t parsed(const std::string& input, const io::input_shim& shim)
{
    const Bytes data = bytes(input);
    io::MemoryDevice device(data.data(), data.size());
    io::InputStream stream(device);
    stream >> shim;
    return stream.tell();
}

inline data::Value integer(int v) { return data::Value::make<data::VALUE_INTEGER32>(v); }
inline data::Value unsigned32(unsigned int v) { return data::Value::make<data::VALUE_UNSIGNED32>(v); }
inline data::Value counter32(unsigned int v) { return data::Value::make<data::VALUE_COUNTER32>(v); }
inline data::Value octets(const std::string& text) { return data::toOctetString(text.data(), text.size()); }
inline data::Value oid(const std::string& text) { return data::Value::make<data::VALUE_OBJECT_ID>(data::toObjectId(text)); }
inline data::ObjectId id(const std::string& text) { return data::toObjectId(text); }

inline data::VariableList nulls(const std::vector<std::string>& ids)
{
    data::VariableList list;
    for (const std::string& text : ids)
        list.emplace_back(data::toObjectId(text), data::Value());
    return list;
}

// What the assignments did, in order: "set <name>", "undo <name>".
struct Journal {
    void add(const std::string& entry)
    {
        std::lock_guard<thread::Mutex> guard(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> take()
    {
        std::lock_guard<thread::Mutex> guard(mutex);
        std::vector<std::string> out;
        out.swap(entries);
        return out;
    }

    thread::Mutex mutex;
    std::vector<std::string> entries; // guarded by mutex
};

// An assignment that stores a value into a slot under a lock; it fails on
// execute when its name is in failures (changing nothing), and on undo
// when the name is in undoFailures.
class SlotAssignment : public object::Assignment {
public:
    SlotAssignment(std::string name, data::Value& slot, thread::Mutex& mutex, data::Value value, Journal& journal)
        : m_name(std::move(name)), m_slot(slot), m_mutex(mutex), m_value(std::move(value)), m_journal(journal)
    {
    }

    static std::vector<std::string>& failures()
    {
        static std::vector<std::string> names;
        return names;
    }
    static std::vector<std::string>& undoFailures()
    {
        static std::vector<std::string> names;
        return names;
    }

    void execute() override
    {
        for (const std::string& name : failures())
            if (name == m_name)
                throw debug::Exception("refused", __FILE__, __LINE__);
        std::lock_guard<thread::Mutex> guard(m_mutex);
        m_old = m_slot;
        m_slot = m_value;
        m_journal.add("set " + m_name);
    }

    void undo() override
    {
        for (const std::string& name : undoFailures())
            if (name == m_name)
                throw debug::Exception("cannot undo", __FILE__, __LINE__);
        std::lock_guard<thread::Mutex> guard(m_mutex);
        m_slot = m_old;
        m_journal.add("undo " + m_name);
    }

private:
    std::string m_name;
    data::Value& m_slot;
    thread::Mutex& m_mutex;
    data::Value m_value;
    data::Value m_old;
    Journal& m_journal;
};

// A scalar holding one value; writable unless read-only, and only with a
// value of the kind it holds.
class TestScalar : public scalar::Scalar {
public:
    TestScalar(std::string name, data::Value value, Journal& journal, bool writable = true)
        : m_name(std::move(name)), m_value(std::move(value)), m_journal(journal), m_writable(writable)
    {
    }

    data::Value get() const override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        return m_value;
    }

    base::SharedPtr<object::Assignment> set(const data::Value& value) override
    {
        if (!m_writable)
            throw data::NotWritable(__FILE__, __LINE__);
        if (value.type() != get().type())
            throw data::WrongType(__FILE__, __LINE__);
        return base::SharedPtr<object::Assignment>(new SlotAssignment(m_name, m_value, m_mutex, value, m_journal));
    }

private:
    std::string m_name;
    mutable thread::Mutex m_mutex;
    data::Value m_value; // guarded by m_mutex
    Journal& m_journal;
    bool m_writable;
};

// A table indexed by one Integer32 with three columns: the index itself,
// a writable name (OCTET STRING) and a read-only Counter32. Writing the
// name of a missing row is refused with noCreation; every table call is
// recorded in calls.
class TestTable : public table::Table {
public:
    explicit TestTable(Journal& journal) : m_journal(journal) {}

    void addRow(int index, const std::string& name, unsigned int count)
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        Row& row = m_rows[index];
        row.name = octets(name);
        row.count = counter32(count);
        if (m_listening)
            notifyCreate({integer(index)});
    }

    void dropRow(int index)
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        m_rows.erase(index);
        if (m_listening)
            notifyDrop({integer(index)});
    }

    void onSetListener(base::SharedPtr<table::Listener>) override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        m_listening = true;
        for (const auto& row : m_rows)
            notifyCreate({integer(row.first)});
    }

    std::vector<data::ValueType> indexTypes() const override { return {data::VALUE_INTEGER32}; }
    std::vector<data::ValueType> columnTypes() const override
    {
        return {data::VALUE_INTEGER32, data::VALUE_OCTET_STRING, data::VALUE_COUNTER32};
    }

    std::vector<data::Value> get(const std::vector<data::Value>& indexValues, const table::Columns& columns) const override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        const int index = indexValues.at(0).get<int>();
        calls.push_back("get " + std::to_string(index) + " " + text(columns));
        const auto found = m_rows.find(index);
        if (found == m_rows.end())
            throw data::NoSuchInstance(__FILE__, __LINE__);
        return {integer(index), found->second.name, found->second.count};
    }

    base::SharedPtr<object::Assignment> set(const std::vector<data::Value>& indexValues, const table::Columns& columns,
                                            const std::vector<data::Value>& values) override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        const int index = indexValues.at(0).get<int>();
        calls.push_back("set " + std::to_string(index) + " " + text(columns));
        if (columns.isSet(0) || columns.isSet(2))
            throw data::NotWritable(__FILE__, __LINE__);
        const auto found = m_rows.find(index);
        if (found == m_rows.end())
            throw data::NoCreation(__FILE__, __LINE__);
        if (values.at(1).type() != data::VALUE_OCTET_STRING)
            throw data::WrongType(__FILE__, __LINE__);
        return base::SharedPtr<object::Assignment>(
            new SlotAssignment("row " + std::to_string(index), found->second.name, m_mutex, values.at(1), m_journal));
    }

    data::Value name(int index) const
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        return m_rows.at(index).name;
    }

    // "{0,2}" for columns 0 and 2.
    static std::string text(const table::Columns& columns)
    {
        std::string out = "{";
        for (unsigned int column : columns) {
            if (out.size() > 1)
                out += ",";
            out += std::to_string(column);
        }
        return out + "}";
    }

    mutable std::vector<std::string> calls;

private:
    struct Row {
        data::Value name;
        data::Value count;
    };

    mutable thread::Mutex m_mutex;
    std::map<int, Row> m_rows; // guarded by m_mutex
    bool m_listening = false;  // guarded by m_mutex
    Journal& m_journal;
};

// A read-only table indexed by an OCTET STRING (the last index, so implied)
// with one column holding the index.
class StringTable : public table::Table {
public:
    std::vector<data::ValueType> indexTypes() const override { return {data::VALUE_OCTET_STRING}; }
    std::vector<data::ValueType> columnTypes() const override { return {data::VALUE_OCTET_STRING}; }
    std::vector<data::Value> get(const std::vector<data::Value>& indexValues, const table::Columns&) const override
    {
        return {indexValues.at(0)};
    }
    base::SharedPtr<object::Assignment> set(const std::vector<data::Value>&, const table::Columns&,
                                            const std::vector<data::Value>&) override
    {
        throw data::NotWritable(__FILE__, __LINE__);
    }
};

} // namespace test
} // namespace snmp
} // namespace tamrix
