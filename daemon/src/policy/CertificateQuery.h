// The policy question which trust store verifies client certificates for a
// name (the certificates name of a TLS policy). Given the name; answers a
// shared trust store. Throws a debug::Exception when the answering service
// fails.
#pragma once

#include "libbase/SharedPtr.h"
#include "libssl/CertificateStore.h"
#include "policy/Query.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace policy {

class CertificateQuery : public virtual Query {
public:
    ~CertificateQuery() override;

    virtual base::SharedPtr<ssl::CertificateStore> getCertificates(const std::string& name) = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix
