// The velocitor module's client pool: the library pool of one generation,
// holding the connections to the configured servers, and one answer cache
// per query kind in front of it (certificates for LONG_TIMEOUT, every other
// kind for SHORT_TIMEOUT), each holding at most CACHE_ENTRIES answers.
// query() answers from the kind's cache or asks the servers and remembers
// the answer while its cache has room; a failure is the library pool's
// exception and is not remembered. flush() closes the idle connections and
// empties every cache; it needs every connection back, so it belongs after
// the workers have ended. Called by the module's workers at once; each
// cache has its own lock. A new generation starts with empty caches.
#pragma once

#include "libbase/Timestamp.h"
#include "libvelocitor/ClientPool.h"
#include "velocitor/ClientPoolConfig.h"
#include "velocitor/Packets.h"
#include "velocitor/QueryCache.h"

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

class ClientPool {
public:
    // Seconds an answer stays fresh; a trust store changes far more rarely
    // than a policy.
    static const double SHORT_TIMEOUT; // 60
    static const double LONG_TIMEOUT;  // 900
    // Answers one cache remembers at most. Its keys come from the SMTP
    // peers, so distinct recipients must not grow it without bound; this
    // many questions per lifetime is well above a busy gateway's share of
    // repeated ones, and at a few hundred bytes an entry it stays within
    // tens of megabytes.
    static const std::size_t CACHE_ENTRIES; // 100,000

    // cacheEntries: the limit of each cache; tests give a small one.
    explicit ClientPool(const ClientPoolConfig& config, std::size_t cacheEntries = CACHE_ENTRIES);
    ~ClientPool();
    ClientPool(const ClientPool&) = delete;
    ClientPool& operator=(const ClientPool&) = delete;

    // Request and Response: one of the nine packet pairs.
    template <class Request, class Response>
    void query(const Request& request, Response& response)
    {
        query(request, response, base::Timestamp::now());
    }

    // The same at a given time, which the cache takes for the question's
    // start.
    template <class Request, class Response>
    void query(const Request& request, Response& response, const base::Timestamp& now)
    {
        cache(request).query(request, response, now);
    }

    void flush();

    // Entries in all nine caches.
    std::size_t cached() const;
    // Connections that exist: idle, handed out or being made.
    std::uint64_t connections() const { return m_pool.size(); }

private:
    typedef QueryCache<BatvPolicyRequestPacket, BatvPolicyResponsePacket> BatvPolicyCache;
    typedef QueryCache<BlacklistRequestPacket, BlacklistResponsePacket> BlacklistCache;
    typedef QueryCache<CertificateRequestPacket, CertificateResponsePacket> CertificateCache;
    typedef QueryCache<FeatureRequestPacket, FeatureResponsePacket> FeatureCache;
    typedef QueryCache<LocalDomainRequestPacket, LocalDomainResponsePacket> LocalDomainCache;
    typedef QueryCache<MailActionRequestPacket, MailActionResponsePacket> MailActionCache;
    typedef QueryCache<RecipientRequestPacket, RecipientResponsePacket> RecipientCache;
    typedef QueryCache<TlsPolicyRequestPacket, TlsPolicyResponsePacket> TlsPolicyCache;
    typedef QueryCache<IpBlockRequestPacket, IpBlockResponsePacket> IpBlockCache;

    // The cache of a request's kind.
    BatvPolicyCache& cache(const BatvPolicyRequestPacket&) { return m_batvPolicy; }
    BlacklistCache& cache(const BlacklistRequestPacket&) { return m_blacklist; }
    CertificateCache& cache(const CertificateRequestPacket&) { return m_certificate; }
    FeatureCache& cache(const FeatureRequestPacket&) { return m_feature; }
    LocalDomainCache& cache(const LocalDomainRequestPacket&) { return m_localDomain; }
    MailActionCache& cache(const MailActionRequestPacket&) { return m_mailAction; }
    RecipientCache& cache(const RecipientRequestPacket&) { return m_recipient; }
    TlsPolicyCache& cache(const TlsPolicyRequestPacket&) { return m_tlsPolicy; }
    IpBlockCache& cache(const IpBlockRequestPacket&) { return m_ipBlock; }

    tamrix::velocitor::ClientPool m_pool;
    BatvPolicyCache m_batvPolicy;
    BlacklistCache m_blacklist;
    CertificateCache m_certificate;
    FeatureCache m_feature;
    LocalDomainCache m_localDomain;
    MailActionCache m_mailAction;
    RecipientCache m_recipient;
    TlsPolicyCache m_tlsPolicy;
    IpBlockCache m_ipBlock;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
