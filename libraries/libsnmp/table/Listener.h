// The receiver of a table's row reports: onCreate for a row that came into
// being, onDrop for one that went away, each with the row's index values.
#pragma once

#include "libbase/Virtual.h"
#include "libsnmp/data/Value.h"

#include <vector>

namespace tamrix {
namespace snmp {
namespace table {

class Listener : public base::Virtual {
public:
    ~Listener() override;

    virtual void onCreate(const std::vector<data::Value>& indexValues) = 0;
    virtual void onDrop(const std::vector<data::Value>& indexValues) = 0;
};

} // namespace table
} // namespace snmp
} // namespace tamrix
