/*
 * Opens a shared library with lazy binding and closes it when the last shared owner lets go.
 * load() wraps the handle in a shared pointer. impl::get() looks up symbol addresses for the typed
 * get(). Both a failed load and a null symbol address become a debug::Exception that names the
 * library or symbol.
 */
#include "libbase/posix/Dynloader.h"

#include "libdebug/Exception.h"

#include <dlfcn.h>

namespace tamrix {
namespace base {

DynamicLibrary::DynamicLibrary(const std::string& path)
    : m_path(path), m_handle(dlopen(path.c_str(), RTLD_LAZY))
{
    if (!m_handle) {
        std::string message = "could not load dynamic library '" + path + "'";
        // dlerror() may give null or an empty text; the reason is then left out of the message.
        const char* reason = dlerror();
        if (reason && *reason)
            message += ": '" + std::string(reason) + "'";
        throw debug::Exception(message, __FILE__, __LINE__);
    }
}

DynamicLibrary::~DynamicLibrary()
{
    // Runs only when the last owner is gone, whether that owner came from load() or is a
    // DynamicFunctionRef.
    dlclose(m_handle);
}

namespace dynamic {

SharedPtr<DynamicLibrary> load(const std::string& path)
{
    return make_shared<DynamicLibrary>(path);
}

namespace impl {

void* get(const SharedPtr<DynamicLibrary>& library, const std::string& name)
{
    TAMRIX_ASSERT(!library.empty());
    void* address = dlsym(library->handle(), name.c_str());
    if (!address)
        throw debug::Exception("could not resolve symbol '" + name + "' in " + library->path(),
                               __FILE__, __LINE__);
    return address;
}

} // namespace impl
} // namespace dynamic
} // namespace base
} // namespace tamrix
