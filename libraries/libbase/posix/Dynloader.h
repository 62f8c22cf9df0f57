// Shared libraries loaded at run time. Given a library's path or name,
// load() opens it with lazy binding; get<Symbol>() resolves one exported
// function into a typed reference that shares ownership of the library, so
// the library stays loaded while the pointer from load() or any reference
// obtained from it exists. A library that cannot be loaded or a symbol that
// cannot be resolved is a debug::Exception naming it.
#pragma once

#include "libbase/SharedPtr.h"
#include "libdebug/Assert.h"

#include <string>
#include <utility>

namespace tamrix {
namespace base {

class DynamicLibrary {
public:
    explicit DynamicLibrary(const std::string& path);
    // Closes the handle.
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    const std::string& path() const { return m_path; }
    void* handle() const { return m_handle; }

private:
    std::string m_path;
    void* m_handle;
};

// A function of a loaded library. Symbol is a descriptor of the user's:
//   struct ldap_initialize_symbol {
//       typedef int (*ptr_type)(LDAP**, const char*);
//       static const char* name() { return "ldap_initialize"; }
//   };
template <class Symbol>
class DynamicFunctionRef {
public:
    typedef typename Symbol::ptr_type ptr_type;

    DynamicFunctionRef() : m_function(nullptr) {}
    DynamicFunctionRef(ptr_type function, const SharedPtr<DynamicLibrary>& library)
        : m_function(function), m_library(library)
    {
    }

    template <class... Args>
    auto operator()(Args&&... args) const
        -> decltype(std::declval<ptr_type>()(std::forward<Args>(args)...))
    {
        TAMRIX_ASSERT(m_function != 0);
        return m_function(std::forward<Args>(args)...);
    }

    ptr_type get() const { return m_function; }
    bool empty() const { return m_function == nullptr; }

private:
    ptr_type m_function;
    // One more owner of the library.
    SharedPtr<DynamicLibrary> m_library;
};

namespace dynamic {

SharedPtr<DynamicLibrary> load(const std::string& path);

namespace impl {
// The address of the named symbol.
void* get(const SharedPtr<DynamicLibrary>& library, const std::string& name);
} // namespace impl

template <class Symbol>
DynamicFunctionRef<Symbol> get(const SharedPtr<DynamicLibrary>& library)
{
    void* address = impl::get(library, Symbol::name());
    return DynamicFunctionRef<Symbol>(reinterpret_cast<typename Symbol::ptr_type>(address),
                                      library);
}

} // namespace dynamic
} // namespace base
} // namespace tamrix
