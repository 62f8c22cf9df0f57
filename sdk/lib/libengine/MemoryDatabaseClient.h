// The classification database as a script, for the tests, fuzz targets and
// benchmarks of the engine: every query copies the answer set for its type
// (an empty answer when none was set), records a copy of its request, and
// throws instead while a failure is set. Usable from any thread.
#pragma once

#include "libengine/DatabaseClient.h"
#include "libsvproto/NocRequest.h"
#include "libsvproto/NocResponse.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/UpdateRequest.h"
#include "libsvproto/UpdateResponse.h"
#include "libthread/Mutex.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tamrix {
namespace engine {

class MemoryDatabaseClient : public DatabaseClient {
public:
    MemoryDatabaseClient();
    ~MemoryDatabaseClient() override;

    // engine::DatabaseClient
    void report(const svproto::ReportRequest& request, svproto::ReportResponse& response) override;
    void fetchUpdate(const svproto::UpdateRequest& request, svproto::UpdateResponse& response) override;
    void nocReport(const svproto::NocRequest& request, svproto::NocResponse& response) override;
    void flush() override;

    void setReportAnswer(const svproto::ReportResponse& response);
    void setUpdateAnswer(const svproto::UpdateResponse& response);
    void setNocAnswer(const svproto::NocResponse& response);
    // Every query throws a debug::Exception with the message until the
    // failure is cleared (an empty message).
    void setFailure(const std::string& message);

    std::vector<svproto::ReportRequest> reportRequests() const;
    std::vector<svproto::UpdateRequest> updateRequests() const;
    std::vector<svproto::NocRequest> nocRequests() const;
    std::size_t flushes() const;

private:
    void failIfSet() const;

    mutable thread::Mutex m_mutex;
    svproto::ReportResponse m_reportAnswer;          // guarded by m_mutex
    svproto::UpdateResponse m_updateAnswer;          // guarded by m_mutex
    svproto::NocResponse m_nocAnswer;                // guarded by m_mutex
    std::string m_failure;                           // guarded by m_mutex
    std::vector<svproto::ReportRequest> m_reports;   // guarded by m_mutex
    std::vector<svproto::UpdateRequest> m_updates;   // guarded by m_mutex
    std::vector<svproto::NocRequest> m_nocReports;   // guarded by m_mutex
    std::size_t m_flushes;                           // guarded by m_mutex
};

} // namespace engine
} // namespace tamrix
