/*
 * Takes over the owned OpenSSL key, which is freed together with this object.
 */
#include "libssl/PrivateKeyImpl.h"

#include <utility>

namespace tamrix {
namespace ssl {

PrivateKeyImpl::PrivateKeyImpl(base::UniquePtr<EVP_PKEY> key_) : key(std::move(key_))
{
}

PrivateKeyImpl::~PrivateKeyImpl() = default;

} // namespace ssl
} // namespace tamrix
