// The engine's way to the classification database: the report of a mail,
// the fetch of downloaded data, the noc reports and the release of pooled
// connections. PoolDatabaseClient goes over the network;
// MemoryDatabaseClient answers from a script, for tests, fuzz targets and
// benchmarks. The queries throw when the database cannot be asked or
// refuses the request; a query may run on any thread at any time.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace svproto {
class NocRequest;
class NocResponse;
class ReportRequest;
class ReportResponse;
class UpdateRequest;
class UpdateResponse;
} // namespace svproto

namespace engine {

class DatabaseClient : public base::Virtual {
public:
    ~DatabaseClient() override;

    virtual void report(const svproto::ReportRequest& request, svproto::ReportResponse& response) = 0;
    virtual void fetchUpdate(const svproto::UpdateRequest& request, svproto::UpdateResponse& response) = 0;
    virtual void nocReport(const svproto::NocRequest& request, svproto::NocResponse& response) = 0;
    // Drops the idle connections; may run while queries do.
    virtual void flush() = 0;
};

} // namespace engine
} // namespace tamrix
