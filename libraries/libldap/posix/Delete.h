// The destroy policy of everything the OpenLDAP client library hands out:
// each kind of resource goes back through the library's own release
// function, looked up in the loaded library at the moment of release. Used
// with base::SharedPtr through hold(), from the moment a resource is
// received, so no failure path leaks one. A null pointer is never released.
#pragma once

#include "libbase/SharedPtr.h"

#include <ldap.h>

namespace tamrix {
namespace ldap {
namespace impl {

struct Delete {
    void operator()(LDAP* handle) const;
    void operator()(LDAPMessage* messages) const;
    void operator()(struct berval** values) const;
    // Without its buffer, which belongs to the message it was read from.
    void operator()(BerElement* element) const;
    void operator()(char* text) const;
    void operator()(char** texts) const;
};

// Empty for a null resource, so that empty() tells whether one came.
template <class T>
base::SharedPtr<T> hold(T* resource)
{
    if (!resource)
        return base::SharedPtr<T>();
    return base::SharedPtr<T>(resource, base::make_counter_from_dtor(base::make_destructor(resource, Delete())));
}

} // namespace impl
} // namespace ldap
} // namespace tamrix
