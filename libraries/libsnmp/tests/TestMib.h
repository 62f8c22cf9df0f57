// A small MIB for the request, transport and agent tests: under
// 1.3.6.1.2.1.1 a read-only sysDescr (.1) and a writable sysName (.5);
// under 1.3.6.1.4.1.99999 the writable integers .1 ("first") and .2
// ("second") and the table .3 (TestTable with rows 1 "one" and 2 "two").
#pragma once

#include "SnmpTestSupport.h"

#include "libsnmp/data/ObjectId.h"
#include "libsnmp/engine/Engine.h"
#include "libsnmp/scalar/Object.h"
#include "libsnmp/store/Store.h"
#include "libsnmp/table/Object.h"

namespace tamrix {
namespace snmp {
namespace test {

struct TestMib {
    static data::ObjectId base() { return data::toObjectId(data::OID_ENTERPRISES, 99999); }

    TestMib()
    {
        table->addRow(1, "one", 10);
        table->addRow(2, "two", 20);
    }

    void registerIn(store::Store& store)
    {
        store.add(data::toObjectId(data::OID_SYSTEM, 1), base::make_shared<scalar::Object>(sysDescr));
        store.add(data::toObjectId(data::OID_SYSTEM, 5), base::make_shared<scalar::Object>(sysName));
        store.add(data::toObjectId(base(), 1), base::make_shared<scalar::Object>(first));
        store.add(data::toObjectId(base(), 2), base::make_shared<scalar::Object>(second));
        store.add(data::toObjectId(base(), 3), base::make_shared<table::Object>(table));
    }

    void registerIn(engine::Engine& engine)
    {
        engine.add(data::toObjectId(data::OID_SYSTEM, 1), sysDescr);
        engine.add(data::toObjectId(data::OID_SYSTEM, 5), sysName);
        engine.add(data::toObjectId(base(), 1), first);
        engine.add(data::toObjectId(base(), 2), second);
        engine.add(data::toObjectId(base(), 3), table);
    }

    Journal journal;
    base::SharedPtr<TestScalar> sysDescr =
        base::make_shared<TestScalar>("sysDescr", octets("Sorvane test agent"), journal, false);
    base::SharedPtr<TestScalar> sysName = base::make_shared<TestScalar>("sysName", octets("gateway"), journal);
    base::SharedPtr<TestScalar> first = base::make_shared<TestScalar>("first", integer(1), journal);
    base::SharedPtr<TestScalar> second = base::make_shared<TestScalar>("second", integer(2), journal);
    base::SharedPtr<TestTable> table = base::make_shared<TestTable>(journal);
};

} // namespace test
} // namespace snmp
} // namespace tamrix
