// The record through which the freezing store and the arbiter keep the
// statistics of frozen mails. Given the Monitor; produces the one "fridge"
// value of the process (created from its default on first use), locked
// while any copy of the result lives. Every fridge record reaches the same
// value, which outlives them all. A variable without a default fails with
// base::UndefinedVariable.
#pragma once

#include "libbase/SharedPtr.h"
#include "libmgmt/Monitor.h"
#include "mgmt/Fridge.h"
#include "mgmt/Record.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

class FridgeRecord : public Record {
public:
    explicit FridgeRecord(tamrix::mgmt::Monitor& monitor);
    ~FridgeRecord() override;

    base::SharedPtr<Fridge> info() const;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
