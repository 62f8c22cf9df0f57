/*
 * Implements Bindings over an ordered map. set overwrites any earlier value of the name. get
 * throws for an unbound name unless it is given a default. merge copies the other map's entries
 * over this one.
 */
#include "libbase/Bindings.h"

#include "libdebug/Exception.h"

namespace tamrix {
namespace base {

void Bindings::set(const std::string& name, const std::string& value)
{
    m_values[name] = value;
}

void Bindings::set(const std::string& name, const char* value)
{
    set(name, std::string(value));
}

std::string Bindings::get(const std::string& name) const
{
    // A single lookup serves both the test and the result, so no second search runs.
    const auto found = m_values.find(name);
    if (found == m_values.end())
        throw debug::InvalidArgumentException("undefined name `" + name + "'", __FILE__, __LINE__);
    return found->second;
}

std::string Bindings::get(const std::string& name, const std::string& defaultValue) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? defaultValue : found->second;
}

void Bindings::unset(const std::string& name)
{
    m_values.erase(name);
}

Bindings& Bindings::merge(const Bindings& other)
{
    // Merging a map into itself would change nothing, so it returns at once.
    if (&other == this)
        return *this;
    for (const auto& entry : other.m_values)
        m_values[entry.first] = entry.second;
    return *this;
}

} // namespace base
} // namespace tamrix
