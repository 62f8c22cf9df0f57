// The current values of catalogue entries of one kind (one Info record
// type), keyed by the identity of their VariableName objects. Given entries
// and values; produces references to the stored values, or to an entry's
// default while none is stored. Copies clone every value, so a copy never
// shares a value with its original. Stored values are never removed, so
// references to them stay valid. An entry with neither a value nor a default
// throws UndefinedVariable and nothing is stored. No locking.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UndefinedVariable.h"
#include "libbase/VariableName.h"
#include "libbase/VariableValue.h"

#include <map>

namespace tamrix {
namespace base {

namespace impl {
// Keeps a parameter out of template argument deduction.
template <class T>
struct NonDeduced {
    using type = T;
};
} // namespace impl

template <class Info>
class VariableContainer {
public:
    VariableContainer() = default;

    VariableContainer(const VariableContainer& other)
    {
        for (const auto& entry : other.m_values)
            m_values.emplace(entry.first, entry.second->clone());
    }

    VariableContainer& operator=(const VariableContainer& other)
    {
        VariableContainer copy(other);
        m_values.swap(copy.m_values);
        return *this;
    }

    // The stored value, else the default; nothing is stored.
    template <class T>
    const T& get(const VariableName<T, Info>& name) const
    {
        const auto found = m_values.find(&name);
        if (found != m_values.end())
            return static_cast<const VariableValueImpl<T>&>(*found->second).value;
        if (!name.hasDefault)
            throw UndefinedVariable(name.info.name, __FILE__, __LINE__);
        return name.defaultValue;
    }

    // Whether a value is stored; a default does not count.
    template <class T>
    bool has(const VariableName<T, Info>& name) const
    {
        return m_values.find(&name) != m_values.end();
    }

    // The stored value, first storing a copy of the default when none is.
    template <class T>
    T& set(const VariableName<T, Info>& name)
    {
        const auto found = m_values.find(&name);
        if (found != m_values.end())
            return static_cast<VariableValueImpl<T>&>(*found->second).value;
        if (!name.hasDefault)
            throw UndefinedVariable(name.info.name, __FILE__, __LINE__);
        return insert(name, name.defaultValue);
    }

    template <class T>
    T& set(const VariableName<T, Info>& name, const typename impl::NonDeduced<T>::type& value)
    {
        const auto found = m_values.find(&name);
        if (found == m_values.end())
            return insert(name, value);
        T& stored = static_cast<VariableValueImpl<T>&>(*found->second).value;
        stored = value;
        return stored;
    }

private:
    template <class T>
    T& insert(const VariableName<T, Info>& name, const T& value)
    {
        const SharedPtr<VariableValueImpl<T>> holder =
            base::make_shared<VariableValueImpl<T>>(value);
        m_values.emplace(&name, holder);
        return holder->value;
    }

    std::map<const void*, SharedPtr<VariableValue>> m_values;
};

} // namespace base
} // namespace tamrix
