/*
 * Builds the fridge group's columns over a mgmt::Fridge. The frozen counter goes through the
 * library's counter columns and the shared delta run. The freeze-time gauge goes through the local
 * FreezeTime encoder. Three gauges go through GaugeValue plus the shared average run.
 */
#include "snmp/Fridge.h"

#include "libbase/Function.h"
#include "libbase/Timediff.h"
#include "libbase/Timeout.h"
#include "libmgmt/snmp/CounterCreated.h"
#include "libmgmt/snmp/CounterLastChange.h"
#include "libmgmt/snmp/CounterValue.h"
#include "libmgmt/snmp/GaugeValue.h"
#include "libsnmp/data/Value.h"
#include "snmp/ColumnRuns.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

namespace {

// The freeze time's mean over a window, in whole seconds, as TimeTicks.
class FreezeTime {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_TIMETICKS;

    // A double window converts implicitly to base::Timeout here, which is how the constructor's
    // loop can pass plain seconds.
    explicit FreezeTime(const base::Timeout& window) : m_window(window) {}

    tamrix::snmp::data::Value operator()(const tamrix::mgmt::Gauge& gauge) const
    {
        return tamrix::snmp::data::Value::make<tamrix::snmp::data::VALUE_TIMETICKS>(
            base::Timediff(static_cast<double>(gauge.average(m_window))));
    }

private:
    base::Timeout m_window;
};

} // namespace

Fridge::Fridge()
{
    using GaugeOf = base::Function<const tamrix::mgmt::Gauge&(const mgmt::Fridge&)>;
    namespace ms = tamrix::mgmt::snmp;
    const base::Function<const tamrix::mgmt::Counter&(const mgmt::Fridge&)> frozen =
        base::make_function(&mgmt::Fridge::frozen);
    const GaugeOf freezeTime = base::make_function(&mgmt::Fridge::freezeTime);

    add(ms::CounterCreated(), frozen);
    add(ms::CounterValue(), frozen);
    addDeltas(*this, frozen);
    add(ms::CounterLastChange(), frozen);
    // Only the hour, day and 30-day windows: unlike GAUGE_WINDOWS, there is no one-minute mean of
    // the freeze time.
    for (double window : {3600.0, 86400.0, 2592000.0})
        add(FreezeTime(window), freezeTime);
    // Each getter is wrapped in GaugeOf so that the braced list has a single element type to
    // deduce.
    for (const GaugeOf& gauge : {GaugeOf(base::make_function(&mgmt::Fridge::mails)),
                                 GaugeOf(base::make_function(&mgmt::Fridge::recipients)),
                                 GaugeOf(base::make_function(&mgmt::Fridge::bytes))}) {
        add(ms::GaugeValue(), gauge);
        addAverages(*this, gauge);
    }
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
