// A catalogue: a VariableContainer whose entries are also found by their
// name text, so that configuration can override them by name. The owner
// registers each entry with set(entry); set(text, value) then replaces the
// value of every entry registered under exactly that text (case-sensitive),
// and an unknown text throws UndefinedVariable. Several entries may share
// one text (the same message logged at two levels, for instance): the text
// names them all. The entries are not owned: they must outlive the
// catalogue.
#pragma once

#include "libbase/UndefinedVariable.h"
#include "libbase/VariableContainer.h"
#include "libbase/VariableName.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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
        std::vector<const VariableName<T, Info>*>& entries = m_names[name.info.name];
        if (std::find(entries.begin(), entries.end(), &name) == entries.end())
            entries.push_back(&name);
        return value;
    }

    // Sets every entry registered under the text.
    void set(const std::string& text, const T& value)
    {
        const auto found = m_names.find(text);
        if (found == m_names.end())
            throw UndefinedVariable(text, __FILE__, __LINE__);
        for (const VariableName<T, Info>* entry : found->second)
            VariableContainer<Info>::set(*entry, value);
    }

private:
    // Each text's entries in the order of their first registration.
    std::map<std::string, std::vector<const VariableName<T, Info>*>> m_names;
};

} // namespace base
} // namespace tamrix
