// Fuzzes the SNMP message reader and everything behind it: the input is
// one datagram handed to the UDP protocol of an agent with a small MIB (a
// read-only scalar and a one-row table), and also decoded on its own. A
// message that decodes and can be written again must read back to the same
// bytes.
#include "libsnmp/data/Message.h"
#include "libsnmp/object/Assignment.h"
#include "libsnmp/scalar/Object.h"
#include "libsnmp/scalar/RoScalar.h"
#include "libsnmp/store/Store.h"
#include "libsnmp/table/Object.h"
#include "libsnmp/table/Table.h"
#include "libsnmp/udp/Protocol.h"

#include "libnet/SocketAddress.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

using namespace tamrix;
using namespace tamrix::snmp;

namespace {

class Name : public scalar::RoScalar {
public:
    data::Value get() const override { return data::toOctetString("fuzz", 4); }
};

// One row indexed by an Integer32 and an OCTET STRING, two columns.
class Rows : public table::Table {
public:
    void onSetListener(base::SharedPtr<table::Listener>) override { notifyCreate(index()); }
    std::vector<data::ValueType> indexTypes() const override
    {
        return {data::VALUE_INTEGER32, data::VALUE_OCTET_STRING};
    }
    std::vector<data::ValueType> columnTypes() const override
    {
        return {data::VALUE_INTEGER32, data::VALUE_COUNTER64};
    }
    std::vector<data::Value> get(const std::vector<data::Value>& indexValues, const table::Columns&) const override
    {
        if (!(indexValues == index()))
            throw data::NoSuchInstance(__FILE__, __LINE__);
        return {data::Value::make<data::VALUE_INTEGER32>(7), data::Value::make<data::VALUE_COUNTER64>(9ul)};
    }
    base::SharedPtr<object::Assignment> set(const std::vector<data::Value>&, const table::Columns&,
                                            const std::vector<data::Value>&) override
    {
        throw data::NotWritable(__FILE__, __LINE__);
    }

private:
    static std::vector<data::Value> index()
    {
        return {data::Value::make<data::VALUE_INTEGER32>(7), data::toOctetString("ab", 2)};
    }
};

store::Store& mib()
{
    static store::Store store;
    static const bool filled = [] {
        store.add(data::toObjectId(data::OID_SYSTEM, 5),
                  base::make_shared<scalar::Object>(base::SharedPtr<scalar::Scalar>(new Name())));
        store.add(data::toObjectId(data::OID_ENTERPRISES, 9),
                  base::make_shared<table::Object>(base::SharedPtr<table::Table>(new Rows())));
        return true;
    }();
    (void)filled;
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size);

    udp::Protocol protocol(mib(), "public", 1500);
    std::vector<unsigned char> reply;
    protocol.process(bytes, reply, net::SocketAddress());
    if (reply.size() > 1500)
        std::abort();

    data::Message message;
    try {
        data::decode(bytes, message);
    } catch (const std::exception&) {
        return 0;
    }
    std::vector<unsigned char> written;
    try {
        data::encode(message, written);
    } catch (const std::exception&) {
        return 0;
    }
    data::Message again;
    std::vector<unsigned char> rewritten;
    try {
        data::decode(written, again);
        data::encode(again, rewritten);
    } catch (const std::exception&) {
        std::abort();
    }
    if (rewritten != written)
        std::abort();
    return 0;
}
