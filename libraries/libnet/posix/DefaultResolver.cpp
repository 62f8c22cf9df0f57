/*
 * Wraps the system resolver. The resolve overloads return a Result code, and the lookup overloads
 * turn every code except FOUND into NameNotFound. The shared nameResult maps name-related error
 * codes of getaddrinfo and getnameinfo to those codes. Any other failure is thrown as a generic
 * exception.
 */
#include "libnet/posix/DefaultResolver.h"

#include "libdebug/Assert.h"
#include "libnet/IpAddress.h"
#include "libnet/NameNotFound.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/Sockaddr.h"

#include <memory>
#include <new>
#include <netdb.h>
#include <sys/socket.h>

namespace tamrix {
namespace net {

namespace {

const char* const RESOLUTION_FAILED = "Name resolution failed";
// Counts the terminating null. A host name that does not fit makes getnameinfo fail, and that
// failure ends in the generic exception.
const std::size_t HOST_BUFFER_SIZE = 256;

// The outcomes that are about the name itself.
int nameResult(int rv)
{
    switch (rv) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return DefaultResolver::NO_SUCH_NAME;
    case EAI_AGAIN:
        return DefaultResolver::TEMPORARY_FAILURE;
    case EAI_FAIL:
        return DefaultResolver::PERMANENT_FAILURE;
    case EAI_MEMORY:
        // Thrown here so that memory exhaustion is never reported as a missing name.
        throw std::bad_alloc();
    default:
        return -1;
    }
}

// Deleter for unique_ptr, so the list is freed on every return and throw. unique_ptr never calls
// it for a null head.
struct FreeAddrinfo {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

} // namespace

DefaultResolver::DefaultResolver() = default;

DefaultResolver::~DefaultResolver() = default;

void DefaultResolver::lookup(const std::string& name, std::vector<IpAddress>* addresses)
{
    // Every code other than FOUND, including TEMPORARY_FAILURE, becomes NameNotFound.
    if (resolve(name, addresses) != FOUND)
        throw NameNotFound(name, __FILE__, __LINE__);
}

std::string DefaultResolver::lookup(const IpAddress& address)
{
    std::string name;
    if (resolve(address, &name) != FOUND)
        throw NameNotFound(address.toString(), __FILE__, __LINE__);
    return name;
}

int DefaultResolver::resolve(const std::string& name, std::vector<IpAddress>* addresses)
{
    // Zeroed hints mean any family and any socket type. That is why each address can appear once
    // for each socket type.
    addrinfo hints = {};
    addrinfo* head = nullptr;
    const int rv = ::getaddrinfo(name.c_str(), nullptr, &hints, &head);
    std::unique_ptr<addrinfo, FreeAddrinfo> list(head);
    // A success that returns no entries is not treated as found. nameResult(0) gives -1, so the
    // call throws.
    if (rv == 0 && head) {
        if (addresses) {
            // Built apart and swapped in at the end, so a throw during push_back leaves the
            // caller's vector as it was.
            std::vector<IpAddress> found;
            for (const addrinfo* entry = head; entry; entry = entry->ai_next)
                found.push_back(Sockaddr(entry->ai_addr).address().ip());
            addresses->swap(found);
        }
        return FOUND;
    }
    const int result = nameResult(rv);
    if (result >= 0)
        return result;
    // These codes would mean a wrong call, not a bad name. In release builds they fall through to
    // the generic exception.
    TAMRIX_ASSERT(rv != EAI_BADFLAGS && rv != EAI_FAMILY && rv != EAI_SOCKTYPE && rv != EAI_SERVICE);
    throw debug::Exception(RESOLUTION_FAILED, __FILE__, __LINE__);
}

int DefaultResolver::resolve(const IpAddress& address, std::string* name)
{
    // The port is irrelevant: only the host part is looked up.
    const Sockaddr sa(SocketAddress(address, 0));
    char host[HOST_BUFFER_SIZE];
    // NI_NAMEREQD makes a missing name an error instead of getnameinfo returning the numeric form.
    const int rv = ::getnameinfo(sa.data(), sa.size(), host, sizeof host, nullptr, 0, NI_NAMEREQD);
    if (rv == 0) {
        if (name)
            name->assign(host);
        return FOUND;
    }
    const int result = nameResult(rv);
    if (result >= 0)
        return result;
    TAMRIX_ASSERT(rv != EAI_BADFLAGS && rv != EAI_FAMILY);
    throw debug::Exception(RESOLUTION_FAILED, __FILE__, __LINE__);
}

int DefaultResolver::resolve(const char* name, std::vector<IpAddress>* addresses)
{
    return resolve(std::string(name), addresses);
}

} // namespace net
} // namespace tamrix
