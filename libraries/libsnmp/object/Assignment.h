// A prepared change of a SET request: execute() applies it, undo() takes a
// completed execute() back. An execute() that throws must have changed
// nothing; it is never undone.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace snmp {
namespace object {

class Assignment : public base::Virtual {
public:
    ~Assignment() override;

    virtual void execute() = 0;
    virtual void undo() = 0;
};

} // namespace object
} // namespace snmp
} // namespace tamrix
