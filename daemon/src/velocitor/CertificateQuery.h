// The trust store the velocitor service names: a new store on every call,
// loaded from the PEM texts of the answer (ssl::TlsError when they hold no
// certificate).
// Blocks the asker (a fiber parks) until a worker has answered; a failure
// of the service or of the module's shutdown is an exception, never an
// answer. Immutable; any number of askers at once.
#pragma once

#include "policy/CertificateQuery.h"
#include "velocitor/Query.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class CertificateQuery : public policy::CertificateQuery, public Query {
public:
    explicit CertificateQuery(ThreadPool& pool) : Query(pool) {}

    // policy::CertificateQuery
    base::SharedPtr<ssl::CertificateStore> getCertificates(const std::string& name) override;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
