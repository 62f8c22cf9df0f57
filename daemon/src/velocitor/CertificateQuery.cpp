/*
 * Fetches the certificates a name stands for from the velocitor pool and loads them into a newly
 * created CertificateStore.
 */
#include "velocitor/CertificateQuery.h"

#include "velocitor/ThreadPool.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

base::SharedPtr<ssl::CertificateStore> CertificateQuery::getCertificates(const std::string& name)
{
    CertificateRequestPacket request;
    request.name = name;
    CertificateResponsePacket response;
    pool().query(request, response);
    base::SharedPtr<ssl::CertificateStore> store = ssl::CertificateStore::create();
    std::string pem;
    // The PEM texts are joined with one newline between each two, so texts A and B become "A\nB".
    // An empty list leaves pem empty.
    for (const std::string& certificate : response.certificates) {
        if (!pem.empty())
            pem += '\n';
        pem += certificate;
    }
    store->loadString(pem);
    return store;
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
