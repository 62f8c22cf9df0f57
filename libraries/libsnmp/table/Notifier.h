// The base of every table: holds the one listener that must be told of
// created and dropped rows. setListener installs it once and then calls
// onSetListener, from which a table reports its existing rows; from then on
// the table reports every new and every removed row exactly once, under the
// lock that guards its rows. An empty listener, a second listener, or a
// report before a listener is installed is an assertion failure; errors of
// the listener pass to the reporting caller.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libsnmp/data/Value.h"

#include <vector>

namespace tamrix {
namespace snmp {
namespace table {

class Listener;

class Notifier : public base::Virtual {
public:
    Notifier();
    ~Notifier() override;

    void setListener(base::SharedPtr<Listener> listener);
    // Called by setListener once the listener is installed.
    virtual void onSetListener(base::SharedPtr<Listener> listener);

    void notifyCreate(const std::vector<data::Value>& indexValues) const;
    void notifyDrop(const std::vector<data::Value>& indexValues) const;

private:
    // Written once, before the first report; only read afterwards.
    base::SharedPtr<Listener> m_listener;
};

} // namespace table
} // namespace snmp
} // namespace tamrix
