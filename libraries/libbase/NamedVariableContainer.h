// A catalogue: a VariableContainer whose entries are also found by their
// name text, so that configuration can override them by name. The owner
// registers each entry with set(entry); set(text, value) then replaces the
// value of the entry registered under exactly that text (case-sensitive),
// and an unknown text throws UndefinedVariable. A later registration under
// an equal text takes over that text. The entries are not owned: they
// must outlive the catalogue.
#pragma once

#include "libbase/UndefinedVariable.h"
#include "libbase/VariableContainer.h"
#include "libbase/VariableName.h"

#include <map>
#include <string>

namespace tamrix {
namespace base {

template <class T, class Info>
class NamedVariableContainer : public VariableContainer<Info> {
public:
    using VariableContainer<Info>::get;
    using VariableContainer<Info>::set;

    // Registers the entry; its default becomes the stored value unless one
    // is stored already.
    T& set(const VariableName<T, Info>& name)
    {
        T& value = VariableContainer<Info>::set(name);
        m_names[name.info.name] = &name;
        return value;
    }

    T& set(const std::string& text, const T& value)
    {
        const auto found = m_names.find(text);
        if (found == m_names.end())
            throw UndefinedVariable(text, __FILE__, __LINE__);
        return VariableContainer<Info>::set(*found->second, value);
    }

private:
    std::map<std::string, const VariableName<T, Info>*> m_names;
};

} // namespace base
} // namespace tamrix
