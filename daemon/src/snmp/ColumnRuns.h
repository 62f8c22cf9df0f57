// The windows over which every table and group of the MIB publishes
// counter increases and gauge averages, and the runs of columns built from
// them: increases over 1 s, 1 min, 1 h, 1 day and 30 days; averages over
// all but the second (a gauge's one-second mean says nothing); and the
// traffic run that the SMTP-service and mail-type tables share.
#pragma once

#include "libbase/Function.h"
#include "libmgmt/Counter.h"
#include "libmgmt/Gauge.h"
#include "libmgmt/snmp/Counter64Delta.h"
#include "libmgmt/snmp/Counter64Value.h"
#include "libmgmt/snmp/CounterDelta.h"
#include "libmgmt/snmp/CounterLastChange.h"
#include "libmgmt/snmp/CounterValue.h"
#include "libmgmt/snmp/GaugeAverage.h"
#include "libmgmt/snmp/RowConverter.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

constexpr double COUNTER_WINDOWS[] = {1.0, 60.0, 3600.0, 86400.0, 2592000.0};
constexpr double GAUGE_WINDOWS[] = {60.0, 3600.0, 86400.0, 2592000.0};

// One column per counter window, the increases as Counter32.
template <class T>
void addDeltas(tamrix::mgmt::snmp::RowConverter<T>& converter,
               const base::Function<const tamrix::mgmt::Counter&(const T&)>& counter)
{
    for (double window : COUNTER_WINDOWS)
        converter.add(tamrix::mgmt::snmp::CounterDelta(window), counter);
}

// One column per counter window, the increases as Counter64.
template <class T>
void addDeltas64(tamrix::mgmt::snmp::RowConverter<T>& converter,
                 const base::Function<const tamrix::mgmt::Counter&(const T&)>& counter)
{
    for (double window : COUNTER_WINDOWS)
        converter.add(tamrix::mgmt::snmp::Counter64Delta(window), counter);
}

// One column per gauge window, the means as Unsigned32.
template <class T>
void addAverages(tamrix::mgmt::snmp::RowConverter<T>& converter,
                 const base::Function<const tamrix::mgmt::Gauge&(const T&)>& gauge)
{
    for (double window : GAUGE_WINDOWS)
        converter.add(tamrix::mgmt::snmp::GaugeAverage(window), gauge);
}

// Mails (total, increases, last change) and recipients (total,
// increases) as Counter32, bytes (total, increases) as Counter64.
template <class T>
void addTraffic(tamrix::mgmt::snmp::RowConverter<T>& converter,
                const base::Function<const tamrix::mgmt::Counter&(const T&)>& mails,
                const base::Function<const tamrix::mgmt::Counter&(const T&)>& recipients,
                const base::Function<const tamrix::mgmt::Counter&(const T&)>& bytes)
{
    converter.add(tamrix::mgmt::snmp::CounterValue(), mails);
    addDeltas(converter, mails);
    converter.add(tamrix::mgmt::snmp::CounterLastChange(), mails);
    converter.add(tamrix::mgmt::snmp::CounterValue(), recipients);
    addDeltas(converter, recipients);
    converter.add(tamrix::mgmt::snmp::Counter64Value(), bytes);
    addDeltas64(converter, bytes);
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
