/*
 * Answers velocitor questions one call at a time. process() is handed each queued request by the
 * worker base and returns the response that query() builds. query() picks the packet pair from the
 * union's job kind and passes both packets, through ask(), to the client pool that every worker of
 * the ThreadPool shares.
 */
#include "velocitor/Task.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

Task::Task(base::SharedPtr<QueryQueue> queue, ClientPool& pool)
    : thread::JobQueueWorker<QueryQueue>(queue), m_pool(pool)
{
}

ResponseUnion Task::process(const RequestUnion& request)
{
    // Starts empty; ask() replaces it with the matching response packet before the pool writes
    // into that packet.
    ResponseUnion response;
    // Anything the pool throws leaves process() unchanged, with no response returned.
    query(request, response);
    return response;
}

template <class Request, class Response>
void Task::ask(const RequestUnion& request, ResponseUnion& response)
{
    // The answer starts from the kind's defaults, so the union always holds
    // the response of the request's kind.
    response = Response();
    // get<Request>() must name the packet of the kind the switch matched, so each case's template
    // pair has to agree with request.type().
    m_pool.query(request.get<Request>(), response.get<Response>());
}

void Task::query(const RequestUnion& request, ResponseUnion& response)
{
    // Each case returns at once, so only a type that matches none of the nine kinds reaches
    // TAMRIX_FAIL.
    switch (request.type()) {
    case JOB_BATV_POLICY:
        return ask<BatvPolicyRequestPacket, BatvPolicyResponsePacket>(request, response);
    case JOB_BLACKLIST:
        return ask<BlacklistRequestPacket, BlacklistResponsePacket>(request, response);
    case JOB_CERTIFICATE:
        return ask<CertificateRequestPacket, CertificateResponsePacket>(request, response);
    case JOB_FEATURE:
        return ask<FeatureRequestPacket, FeatureResponsePacket>(request, response);
    case JOB_LOCAL_DOMAIN:
        return ask<LocalDomainRequestPacket, LocalDomainResponsePacket>(request, response);
    case JOB_MAIL_ACTION:
        return ask<MailActionRequestPacket, MailActionResponsePacket>(request, response);
    case JOB_RECIPIENT:
        return ask<RecipientRequestPacket, RecipientResponsePacket>(request, response);
    case JOB_TLS_POLICY:
        return ask<TlsPolicyRequestPacket, TlsPolicyResponsePacket>(request, response);
    case JOB_IP_BLOCK:
        return ask<IpBlockRequestPacket, IpBlockResponsePacket>(request, response);
    }
    TAMRIX_FAIL("invalid velocitor job");
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
