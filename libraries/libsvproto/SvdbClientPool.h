// The client pool with the typed queries of the classification database.
// Each runs query() (with its retries and transport failures, see
// SvdbClientPoolBase) and then raises SvdbException when the response's
// status is not OK, or, for report, when the result of the mail as a whole
// is not OK; such a response is not retried.
#pragma once

#include "libsvproto/SvdbClientPoolBase.h"

namespace tamrix {
namespace svproto {

class FeatureRequest;
class FeatureResponse;
class LinkDataRequest;
class LinkDataResponse;
class MailActionRequest;
class MailActionResponse;
class NocRequest;
class NocResponse;
class ReportRequest;
class ReportResponse;
class UpdateRequest;
class UpdateResponse;

class SvdbClientPool : public SvdbClientPoolBase {
public:
    SvdbClientPool(net::SocketFactory& socketFactory, net::Resolver& resolver, const SvdbClientPoolConfig& config);
    ~SvdbClientPool() override;

    void report(const ReportRequest& request, ReportResponse& response);
    void fetchLinkData(const LinkDataRequest& request, LinkDataResponse& response);
    void fetchMailActions(const MailActionRequest& request, MailActionResponse& response);
    void fetchFeatures(const FeatureRequest& request, FeatureResponse& response);
    void fetchUpdate(const UpdateRequest& request, UpdateResponse& response);
    void nocReport(const NocRequest& request, NocResponse& response);
};

} // namespace svproto
} // namespace tamrix
