// The certificate query answered by the configuration's trust stores.
// Given a name; forwards it to the store and returns the shared trust store.
// The store's failure (a name with an empty label) reaches the caller
// unchanged.
#pragma once

#include "config/policy/CertificateConfig.h"
#include "config/policy/Query.h"
#include "policy/CertificateQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class CertificateQuery : public sorvane::policy::CertificateQuery, public Query {
public:
    explicit CertificateQuery(const CertificateConfig& store) : m_store(store) {}
    ~CertificateQuery() override;

    base::SharedPtr<ssl::CertificateStore> getCertificates(const std::string& name) override;

private:
    const CertificateConfig& m_store;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
