/*
 * Keeps one listener and forwards row creations and drops to it, asserting that it was installed
 * exactly once before any report.
 */
#include "libsnmp/table/Notifier.h"

#include "libdebug/Assert.h"
#include "libsnmp/table/Listener.h"

namespace tamrix {
namespace snmp {
namespace table {

Listener::~Listener() = default;

Notifier::Notifier() = default;

Notifier::~Notifier() = default;

void Notifier::setListener(base::SharedPtr<Listener> listener)
{
    TAMRIX_ASSERT(!listener.empty());
    TAMRIX_ASSERT(m_listener.empty());
    m_listener = listener;
    // Installed first, so reports made from onSetListener pass the listener assertion.
    onSetListener(listener);
}

// The default reports no existing rows.
void Notifier::onSetListener(base::SharedPtr<Listener>)
{
}

void Notifier::notifyCreate(const std::vector<data::Value>& indexValues) const
{
    TAMRIX_ASSERT(!m_listener.empty());
    m_listener->onCreate(indexValues);
}

void Notifier::notifyDrop(const std::vector<data::Value>& indexValues) const
{
    TAMRIX_ASSERT(!m_listener.empty());
    m_listener->onDrop(indexValues);
}

} // namespace table
} // namespace snmp
} // namespace tamrix
