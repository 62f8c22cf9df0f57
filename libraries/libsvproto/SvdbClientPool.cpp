/*
 * Implements the typed queries on top of SvdbClientPoolBase::query(). Each one runs a single
 * exchange with its transport retries and then checks the response's status, turning a status
 * other than OK into SvdbException. The helper exchange() does this for every query except
 * report(), which also checks the result.
 */
#include "libsvproto/SvdbClientPool.h"

#include "libsvproto/FeatureRequest.h"
#include "libsvproto/FeatureResponse.h"
#include "libsvproto/LinkDataRequest.h"
#include "libsvproto/LinkDataResponse.h"
#include "libsvproto/MailActionRequest.h"
#include "libsvproto/MailActionResponse.h"
#include "libsvproto/NocRequest.h"
#include "libsvproto/NocResponse.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/SvdbException.h"
#include "libsvproto/UpdateRequest.h"
#include "libsvproto/UpdateResponse.h"

namespace tamrix {
namespace svproto {

namespace {

// One exchange, then the status check shared by every typed query.
template <class Rq, class Rs>
void exchange(SvdbClientPoolBase& pool, const Rq& request, Rs& response)
{
    // query() fills the response in place; transport failures that outlast the retries leave here
    // as io::IoException.
    pool.query(request, response);
    // The check runs only after query() has returned, so a bad status raises once and is never
    // retried.
    if (response.status != STATUS_OK)
        throw SvdbException(static_cast<const Response&>(response), __FILE__, __LINE__);
}

} // namespace

// Opens no connection; the base builds the factory and the pool.
SvdbClientPool::SvdbClientPool(net::SocketFactory& socketFactory, net::Resolver& resolver,
                               const SvdbClientPoolConfig& config)
    : SvdbClientPoolBase(socketFactory, resolver, config)
{
}

SvdbClientPool::~SvdbClientPool() = default;

void SvdbClientPool::report(const ReportRequest& request, ReportResponse& response)
{
    query(request, response);
    // Either a status or a result other than OK throws, with the response exactly as received.
    if (response.status != STATUS_OK || response.result != REPORT_RESULT_OK)
        throw SvdbException(response, __FILE__, __LINE__);
}

void SvdbClientPool::fetchLinkData(const LinkDataRequest& request, LinkDataResponse& response)
{
    exchange(*this, request, response);
}

void SvdbClientPool::fetchMailActions(const MailActionRequest& request, MailActionResponse& response)
{
    exchange(*this, request, response);
}

void SvdbClientPool::fetchFeatures(const FeatureRequest& request, FeatureResponse& response)
{
    exchange(*this, request, response);
}

void SvdbClientPool::fetchUpdate(const UpdateRequest& request, UpdateResponse& response)
{
    exchange(*this, request, response);
}

void SvdbClientPool::nocReport(const NocRequest& request, NocResponse& response)
{
    exchange(*this, request, response);
}

} // namespace svproto
} // namespace tamrix
